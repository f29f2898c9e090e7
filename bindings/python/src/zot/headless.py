"""The headless console, for tests: keys queued, the screen read back.

    from zot import headless
    headless.reset()
    headless.type("Ada\\r")
    ...                         # the program under test
    assert "Ada" in headless.screen()

The first call loads the headless console's library, which is then the
process's console: every zot call draws on it. A key read with none queued
is answered with ESC, with which every step of the library ends, so that the
program runs to its end; keys_ran_out() counts such reads.
"""
import ctypes

from . import _library
from ._calls import to_screen
from ._constants import KEY_ESC, MOUSE_LEFT


def _c():
    _library.load("headless")
    return _library.lib()


def reset():
    """A fresh console and library: blank screen, no keys, no windows, and
    ESC for a key read once the queue is empty."""
    lib = _c()
    lib.zot_headless_reset()
    lib.zot_headless_when_out_of_keys(KEY_ESC)


def when_out_of_keys(key):
    """What a key read returns once none is queued, until the next reset:
    KEY_ESC after reset(); 0 ends the process there (the library aborts)."""
    _c().zot_headless_when_out_of_keys(key)


def keys_ran_out():
    """How many key reads found the queue empty since the last reset."""
    return _c().zot_headless_keys_ran_out()


def console_taken():
    """Whether the program has the console: 1 from its start (or its first
    call) until end_console."""
    return _c().zot_headless_console_taken()


def press(key):
    """Queues one key code (KEY_F1, KEY_ESC, or an ordinary key's code)."""
    _c().zot_headless_press(key)


def type(s):
    """Queues the keys that type s (a str: each character its code page 437
    key; "\\r" is Enter, "\\x1b" ESC)."""
    _c().zot_headless_type(to_screen(s))


def click(row, col, button=MOUSE_LEFT):
    """A press and release of the button at the cell."""
    _c().zot_headless_click(row, col, button)


def wheel(row, col, steps):
    """Wheel steps at the cell: down for a positive count, up for a negative.
    Returns how many were queued: 0 for a cell off the screen or a count
    beyond ZOT_HEADLESS_MOST_STEPS either way."""
    return _c().zot_headless_wheel(row, col, steps)


def keys_left():
    """Keys and mouse events still queued."""
    return _c().zot_headless_keys_left()


def _on_screen(r, c=1):
    """A row and column off the 80x25 screen are a test's mistake: said so."""
    if not (1 <= r <= 25 and 1 <= c <= 80):
        raise ValueError(f"zot: row {r}, column {c} is off the 80x25 screen")


def row(r):
    """Row r (1..25) as the 80 characters it shows."""
    _on_screen(r)
    # Each glyph is at most three bytes of UTF-8.
    out = ctypes.create_string_buffer(3 * 80 + 1)
    n = _c().zot_headless_row_text(r, out, len(out))
    return out.raw[:n].decode("utf-8")


def screen():
    """The whole screen as it shows: 25 rows of 80 characters, one a line."""
    return "\n".join(row(r) for r in range(1, 26))


def cell(r, c):
    """(character code, attribute) of the cell at row r, column c."""
    _on_screen(r, c)
    lib = _c()
    return lib.zot_headless_cell_char(r, c), lib.zot_headless_cell_attr(r, c)


def cursor():
    """(row, column) of the cursor."""
    lib = _c()
    return lib.zot_headless_cursor_row(), lib.zot_headless_cursor_col()


def refuse_start(why):
    """Until the next reset, start_console refuses with why."""
    _c().zot_headless_refuse_start(why.encode("utf-8"))
