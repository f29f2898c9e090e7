"""The module on the headless console: text in and out, the calls with their
screens, the example, the keys queued as str."""
import pytest

import zot
from zot import greet


@pytest.mark.parametrize("given, screen_text", [
    ("Ada", b"Ada"),
    ("José ½ ☺", b"Jos\x82 \xab \x01"),    # the PC's letters and pictures
    ("Grüß", b"Gr\x81\xe1"),
    ("€ and 中", b"? and ?"),              # characters the set lacks
    ("a\u00a0b", b"a b"),                  # a no-break space is a space
    (b"raw\xff\x1ebytes", b"raw\xff\x1ebytes"),  # screen text as it is
])
def test_to_screen(screen, given, screen_text):
    assert zot.to_screen(given) == screen_text, given


@pytest.mark.parametrize("bad, error", [
    ("a\0b", ValueError), (b"a\0b", ValueError), (42, TypeError), (None, TypeError),
])
def test_text_that_c_cannot_take_is_refused(screen, bad, error):
    with pytest.raises(error):
        zot.display(1, 1, 7, bad)


def test_from_screen_leaves_the_colour_escapes_out(screen):
    assert zot.from_screen(b"Jos\x82 \xff\x1e\x01!") == "José ☺!"
    assert zot.from_screen(zot.to_screen("Zoë ½ ░▒▓")) == "Zoë ½ ░▒▓"


def test_text_builds_colour_coded_strings(screen):
    assert zot.text("LOOK!", 0x1E, "  Here") == b"LOOK!\xff\x1e  Here"
    with pytest.raises(ValueError):
        zot.text("x", 0, "y")  # a NUL would end the string
    zot.display(24, 2, 0x07, zot.text("LOOK!", 0x1E, "  Here's some help"))
    assert screen.row(24)[1:25] == "LOOK!  Here's some help "
    # The escape takes no cell: the rest starts right after "LOOK!".
    assert screen.cell(24, 6) == (ord("!"), 0x07)
    assert screen.cell(24, 7) == (ord(" "), 0x1E)
    assert screen.cell(24, 9) == (ord("H"), 0x1E)


@pytest.mark.parametrize("r, c", [(0, 1), (26, 1), (1, 0), (1, 81)])
def test_a_cell_off_the_screen_is_refused(screen, r, c):
    with pytest.raises(ValueError, match="off the 80x25 screen"):
        screen.cell(r, c)
    if c == 1:
        with pytest.raises(ValueError):
            screen.row(r)


def test_fill_takes_a_character_as_str_or_code(screen):
    zot.fill(2, 3, 2, 4, 0x4E, "░")
    zot.fill(5, 3, 1, 2, 0x1F, 0xDB)
    assert screen.row(2)[2:7] == "░░░░ " and screen.row(3)[2:7] == "░░░░ "
    assert screen.cell(3, 6) == (0xB0, 0x4E)
    assert screen.row(5)[2:5] == "██ "
    with pytest.raises(ValueError):
        zot.fill(1, 1, 1, 1, 7, "ab")


def test_a_window_opens_over_the_screen_and_closes_to_it(screen):
    zot.display(10, 30, 0x07, "under the window")
    under = screen.screen()
    assert zot.cw() is None
    assert zot.newwin(8, 21, 9, 40, 0x1E, zot.BORDER_DOUBLE, "[ Hello ]", zot.SH_RIGHT) == 1
    w = zot.cw()
    assert (w.topr, w.topc, w.att, w.bor) == (8, 21, 0x1E, zot.BORDER_DOUBLE)
    zot.wcenter(3, 0x1F, "Hello from Python!")
    assert screen.row(8)[20:41] == "╔═══════════════[ Hel"
    assert "Hello from Python!" in screen.row(11)
    assert "under the window" not in screen.screen()
    zot.rmwin()
    assert zot.cw() is None
    assert screen.screen() == under


def test_a_window_without_room_opens_nothing(screen):
    zot.set_heap_room(100)
    assert zot.newwin(1, 1, 25, 80, 0x1E, zot.BORDER_SINGLE, "", zot.SH_NONE) == 0
    assert zot.cw() is None
    assert screen.screen().strip() == ""


@pytest.mark.parametrize("start, keys, key, result", [
    ("", ["Zoë", zot.KEY_ENTER], zot.KEY_ENTER, "Zoë"),
    ("Ada", [zot.KEY_END, "m", zot.KEY_TAB], zot.KEY_TAB, "Adam"),
    ("Ada", [zot.KEY_CTRL_E, "Bo", zot.KEY_ESC], zot.KEY_ESC, "Bo"),
    ("Ada", ["x", zot.KEY_F1], zot.KEY_F1, "xda"),  # overwrite at the start
])
def test_getline_returns_its_key_and_text(screen, start, keys, key, result):
    for k in keys:
        screen.type(k) if isinstance(k, str) else screen.press(k)
    assert zot.getline(5, 10, 20, 0x4E, 0x1F, start, zot.GL_TEXT) == (key, result), (start, keys)
    assert screen.row(5)[9:9 + len(result)] == result
    assert screen.cell(5, 10)[1] == 0x1F  # shown in its after-editing colour


def test_getline_refuses_text_longer_than_its_field(screen):
    with pytest.raises(ValueError):
        zot.getline(5, 10, 3, 0x4E, 0x1F, "Adam", zot.GL_ANY)


def test_msgwin_returns_the_key_that_closed_it(screen):
    screen.press(zot.KEY_F10)
    assert zot.msgwin(0x70, ["first", "second"], "[ Note ]", zot.SH_NONE) == zot.KEY_F10
    assert screen.keys_left() == 0
    assert screen.screen().strip() == ""


def test_an_empty_line_of_a_list_is_blank_not_its_end(screen):
    # A Python list has its own end; C's text list ends at its first "".
    assert list(zot._calls._list(["first", "", "third"])) == [b"first", b" ", b"third", b""]


def test_showmenu_returns_the_item_chosen(screen):
    items = ["red", "green", "blue"]
    screen.press(zot.KEY_DOWN)
    screen.press(zot.KEY_DOWN)
    screen.type("\r")
    assert zot.showmenu(0x1F, 0x4E, "[ Colour ]", items) == 2
    screen.type("\x1b")
    assert zot.showmenu(0x1F, 0x4E, "[ Colour ]", items) == -1


def test_a_click_chooses_a_menu_item(screen):
    # Three items of up to 5: a 5 x 9 box at row 11, column 36; items from row 12.
    zot.mouseon()
    screen.click(13, 38)
    assert zot.showmenu(0x1F, 0x4E, "", ["red", "green", "blue"]) == 1
    assert (zot.mouserow(), zot.mousecol(), zot.mousebutton()) == (13, 38, zot.MOUSE_LEFT)
    zot.mouseoff()


@pytest.mark.parametrize("row, col, steps, queued", [(5, 10, 3, 3), (5, 10, -2, 2), (26, 10, 3, 0), (5, 10, -(2**31), 0)])
def test_wheel_says_how_many_steps_it_queued(screen, row, col, steps, queued):
    zot.mouseon()
    assert screen.wheel(row, col, steps) == queued
    zot.mouseoff()


def test_getkey_with_a_time_limit(screen):
    assert zot.getkey(timeout_ms=500) is None
    screen.press(zot.KEY_UP)
    assert zot.getkey(timeout_ms=500) == zot.KEY_UP
    screen.type("é")
    assert zot.getkey() == 0x82


def test_another_console_in_the_same_process_is_refused(screen):
    with pytest.raises(zot.ZotError, match="already uses the headless console"):
        zot.load("terminal")


@pytest.mark.parametrize("argv, keys, status, printed", [
    ([], "José\rx", 0, "Hello, José!\n"),
    (["Grüß"], "Zoë\rx", 0, "Grüß, Zoë!\n"),
    (["A" * 50], "Ada\rx", 0, "A" * 39 + ", Ada!\n"),   # the greeting cut as greet.c cuts it
    ([], "Ada\x1b", 1, ""),
])
def test_greet(screen, capsys, argv, keys, status, printed):
    screen.type(keys)
    assert greet.main(argv) == status, (argv, keys)
    assert capsys.readouterr().out == printed
    assert screen.keys_left() == 0
    assert screen.screen().strip() == "", "every window closed"


def test_greet_without_a_terminal_says_why(screen, capsys):
    screen.refuse_start("no terminal here")
    assert greet.main([]) == 2
    out = capsys.readouterr()
    assert (out.out, out.err) == ("", "no terminal here\n")


def test_console_raises_with_the_reason_and_changes_nothing(screen):
    screen.refuse_start("not a terminal")
    with pytest.raises(zot.ConsoleError, match="^not a terminal$"):
        with zot.console():
            pytest.fail("the block ran without a console")


def test_a_read_past_the_keys_queued_is_answered_with_esc(screen):
    screen.type("Ada")  # no Enter: the name prompt reads one key more
    assert greet.main([]) == 1
    assert screen.keys_ran_out() == 1
    assert screen.screen().strip() == "", "every window closed on the way out"
    screen.reset()


def test_the_console_is_taken_in_the_block_and_given_back_after_it(screen):
    assert screen.console_taken() == 0
    with zot.console():
        assert screen.console_taken() == 1
    assert screen.console_taken() == 0
    with pytest.raises(RuntimeError):
        with zot.console():
            raise RuntimeError("the block failed")
    assert screen.console_taken() == 0, "given back however the block ends"
