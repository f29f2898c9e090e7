"""The module through the terminal console on a real pseudo-terminal: the
window, the line editor, UTF-8 typed and shown, and what the program prints
once it has given the terminal back."""
import signal
import subprocess
import sys
import termios

import pytest

from ptyterm import Session, terminal_env

GREET = [sys.executable, "-m", "zot.greet"]
ENTER, ESC, BACKSPACE, LEFT = "\r", "\x1b", "\x7f", "\x1b[D"


def name_prompt_comes_up(s):
    """greet's window, once it has zoomed open: its frame, title and help
    at their cells."""
    assert s.comes_up(12, 30, "Enter: done  ESC: quit"), s.describe()
    assert s.text(9, 35, 13) == "[ Your name ]", s.describe()
    assert s.text(9, 20, 1) == "┌" and s.text(13, 61, 1) == "┘", s.describe()


def test_greet_takes_a_name_in_utf8_and_greets_on_the_screen():
    with Session(GREET + ["Grüß"]) as s:
        name_prompt_comes_up(s)
        # The line editor: a wrong letter taken back with Backspace, two
        # steps Left and the o written over (it starts in overwrite mode),
        # é and ë typed as UTF-8.
        s.send("Zox")
        assert s.comes_up(11, 28, "Zox"), s.describe()
        s.send(BACKSPACE + "ë" + LEFT + LEFT)
        s.send("é")
        assert s.comes_up(11, 28, "Zéë"), s.describe()
        s.send(ENTER)
        # The title, 13 wide, is wider than the line: a 3 x 17 box at row 12,
        # column 32, the line two columns in.
        assert s.comes_up(13, 34, "Grüß, Zéë!"), s.describe()
        assert s.comes_up(14, 48, "┘"), s.describe()
        assert s.text(12, 32, 1) == "┌", s.describe()
        s.send("x")
        assert s.wait_exit() == 0, s.stderr_text()
        assert termios.tcgetattr(s.slave) == s.modes_at_start
        assert not s.screen.alternate


def test_greet_prints_the_greeting_on_the_users_screen_after_end_console():
    with Session(GREET) as s:
        name_prompt_comes_up(s)
        s.send("José" + ENTER)
        assert s.comes_up(13, 34, "Hello, José!"), s.describe()
        s.send("x")
        assert s.wait_exit() == 0, s.stderr_text()
        # Printed after the alternate screen was left, on the user's screen,
        # with the terminal's own line ends back (CR LF).
        left = s.output.rindex(b"\x1b[?1049l")
        assert b"Hello, Jos\xc3\xa9!\r\n" in s.output[left:]
        assert s.screen.display[0].rstrip() == "Hello, José!", s.describe()


@pytest.fixture(params=["default", "ignored"])
def interrupt_at_start(request):
    """SIGINT and SIGQUIT as the tests found them, or ignored, as a shell
    leaves them for what it starts in the background (a CI job run with &):
    either way the program on the terminal starts as from a login shell."""
    kept = [signal.getsignal(sig) for sig in (signal.SIGINT, signal.SIGQUIT)]
    if request.param == "ignored":
        signal.signal(signal.SIGINT, signal.SIG_IGN)
        signal.signal(signal.SIGQUIT, signal.SIG_IGN)
    yield request.param
    signal.signal(signal.SIGINT, kept[0])
    signal.signal(signal.SIGQUIT, kept[1])


def test_ctrl_c_ends_the_program_with_the_terminal_put_back(interrupt_at_start):
    with Session(GREET) as s:
        name_prompt_comes_up(s)
        s.send("\x03")
        assert s.wait_exit() == -signal.SIGINT, f"{interrupt_at_start}: {s.stderr_text()}"
        assert termios.tcgetattr(s.slave) == s.modes_at_start
        assert not s.screen.alternate


def test_an_exception_in_the_block_gives_the_terminal_back_before_its_traceback():
    program = "\n".join([
        "import zot",
        "with zot.console():",
        "    zot.display(5, 10, 0x1E, 'about to fail')",
        "    zot.getkey()",
        "    raise RuntimeError('the program failed')",
    ])
    with Session([sys.executable, "-c", program], stderr_pipe=False) as s:
        assert s.comes_up(5, 10, "about to fail"), s.describe()
        s.send("x")
        assert s.wait_exit() == 1
        assert termios.tcgetattr(s.slave) == s.modes_at_start
        assert not s.screen.alternate
        # The traceback is on the user's screen, not lost with the picture.
        shown = [r.rstrip() for r in s.screen.display if r.strip()]
        assert shown[:1] == ["Traceback (most recent call last):"], s.describe()
        assert shown[-1:] == ["RuntimeError: the program failed"], s.describe()


def test_esc_at_the_name_ends_with_status_1_and_prints_nothing():
    with Session(GREET) as s:
        name_prompt_comes_up(s)
        s.send("Ada")
        assert s.comes_up(11, 28, "Ada"), s.describe()
        s.send(ESC)
        assert s.wait_exit() == 1, s.stderr_text()
        assert not s.screen.alternate
        assert "".join(s.screen.display).strip() == "", s.describe()


def test_a_console_ended_and_started_again_takes_the_screen_again():
    program = "\n".join([
        "import zot",
        "with zot.console():",
        "    zot.display(5, 10, 0x1E, 'first screen')",
        "    zot.getkey()",
        "print('between the two, ½')",
        "with zot.console():",
        "    zot.display(7, 10, 0x1E, 'second screen')",
        "    zot.getkey()",
        "print('after both')",
    ])
    with Session([sys.executable, "-c", program]) as s:
        assert s.comes_up(5, 10, "first screen"), s.describe()
        s.send("x")
        assert s.comes_up(7, 10, "second screen"), s.describe()
        assert s.screen.alternate
        assert "between the two" not in s.describe(), "the user's screen is kept apart"
        s.send("x")
        assert s.wait_exit() == 0, s.stderr_text()
        assert [r.rstrip() for r in s.screen.display[:2]] == ["between the two, ½", "after both"], s.describe()


def test_console_tty_draws_on_the_terminal_while_the_result_goes_to_a_pipe():
    # As x=$(python3 prog.py) runs it: standard output a pipe.
    program = "\n".join([
        "import zot",
        "with zot.console(zot.CONSOLE_TTY):",
        "    key, name = zot.getline(5, 10, 20, 0x1E, 0x1F, '', zot.GL_TEXT)",
        "print(name)",
    ])
    with Session([sys.executable, "-c", program], stdout_pipe=True) as s:
        # Typed once the console has the terminal: sooner, the terminal's
        # own echo would show it on the user's screen.
        assert s.wait_for(lambda: s.screen.alternate), s.describe()
        s.send("Zoë")
        assert s.comes_up(5, 10, "Zoë"), s.describe()
        s.send(ENTER)
        assert s.wait_exit() == 0, s.stderr_text()
        assert s.proc.stdout.read() == "Zoë\n".encode("utf-8")
        assert not s.screen.alternate
        assert "Zoë" not in s.describe(), "nothing printed on the terminal"


def test_without_a_terminal_greet_says_why_and_ends_with_status_2():
    out = subprocess.run(GREET, stdin=subprocess.DEVNULL, capture_output=True, text=True,
                         env=terminal_env(), timeout=60)
    assert out.returncode == 2
    assert out.stdout == ""
    lines = out.stderr.splitlines()
    assert len(lines) == 1 and "terminal" in lines[0], out.stderr
