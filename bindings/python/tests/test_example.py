"""The test README.md shows, as it shows it."""
import zot
from zot import greet, headless


def test_greet_prints_the_name_typed(capsys):
    headless.reset()
    headless.type("José\r")        # keys as str; "\r" is Enter
    headless.press(zot.KEY_ESC)    # or as key codes: ESC closes the greeting
    assert greet.main([]) == 0
    assert capsys.readouterr().out == "Hello, José!\n"
