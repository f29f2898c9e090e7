"""The calls of zot/zot_c.h over Python's str.

Text goes in as str, turned into the screen's code page 437 by the library's
own from_utf8 (a character the set lacks shows as '?'), or as bytes, taken as
screen text as they are (colour escapes and all: zot.text builds them). Text
comes out as str. Every other parameter is the C call's int, in its order.
"""
import collections
import ctypes

from . import _library
from ._constants import COLOR_ESCAPE, GL_ANY


def _c():
    return _library.lib()


def to_screen(s):
    """Screen text (bytes, code page 437) for s: a str converted, bytes as
    they are. A NUL would end the C string early, so it is refused."""
    if isinstance(s, (bytes, bytearray)):
        data = bytes(s)
        if b"\0" in data:
            raise ValueError("zot: screen text cannot hold a NUL byte")
        return data
    if not isinstance(s, str):
        raise TypeError(f"zot: text must be str or bytes, not {type(s).__name__}")
    utf8 = s.encode("utf-8")
    if b"\0" in utf8:
        raise ValueError("zot: screen text cannot hold a NUL character")
    # One byte a character at most, and the end byte.
    out = ctypes.create_string_buffer(len(utf8) + 1)
    n = _c().zot_from_utf8(out, len(out), utf8)
    return out.raw[:n]


def from_screen(data):
    """The str that screen text (bytes) shows, its colour escapes left out."""
    if not isinstance(data, (bytes, bytearray)):
        raise TypeError(f"zot: screen text is bytes, not {type(data).__name__}")
    data = to_screen(data)
    # Every code page 437 glyph is at most three bytes of UTF-8.
    out = ctypes.create_string_buffer(3 * len(data) + 1)
    n = _c().zot_to_utf8(out, len(out), data)
    return out.raw[:n].decode("utf-8")


def text(*parts):
    """Screen text of parts in order: a str converted, bytes as they are, an
    int a colour escape making it the attribute of what follows.
    text("LOOK!", 0x1E, "  Here's some help")."""
    out = []
    for part in parts:
        if isinstance(part, int) and not isinstance(part, bool):
            if not 1 <= part <= 255:
                raise ValueError(f"zot: attribute {part} in a string must be 1..255 (0 would end it)")
            out.append(COLOR_ESCAPE + bytes([part]))
        else:
            out.append(to_screen(part))
    return b"".join(out)


def _list(lines):
    """A ""-ended array of screen text for msgwin and showmenu. A Python list
    has its own end, so an empty line in it is shown blank (" ")."""
    items = [to_screen(line) or b" " for line in lines]
    array = (ctypes.c_char_p * (len(items) + 1))(*items, b"")
    return array


def _char(chr):
    """One screen character for fill: a code 0..255, or a str or bytes of one."""
    if isinstance(chr, int):
        return bytes([chr])
    data = to_screen(chr)
    if len(data) != 1:
        raise ValueError(f"zot: fill takes one character, not {chr!r}")
    return data


def fill(row, col, rows, cols, attr, chr):
    _c().zot_fill(row, col, rows, cols, attr, _char(chr))


def attribute(row, col, rows, cols, attr):
    _c().zot_attribute(row, col, rows, cols, attr)


def display(row, col, attr, s):
    _c().zot_display(row, col, attr, to_screen(s))


def center(row, color, s):
    _c().zot_center(row, color, to_screen(s))


def drawbox(row, col, rows, cols, color, border, s):
    _c().zot_drawbox(row, col, rows, cols, color, border, to_screen(s))


def zoombox(row, col, rows, cols, color, border, s):
    _c().zot_zoombox(row, col, rows, cols, color, border, to_screen(s))


# The window record as it stood when cw() was called.
Window = collections.namedtuple("Window", "topr topc botr botc att bor")


def cw():
    """The current window, or None when none is open."""
    w = _c().zot_cw()
    if not w:
        return None
    r = w.contents
    return Window(r.topr, r.topc, r.botr, r.botc, r.att, r.bor)


def newwin(row, col, rows, cols, color, border, s, shadow):
    """1 once the window is open, 0 when the heap has no room for it (nothing
    opened: never rmwin for it)."""
    return _c().zot_newwin(row, col, rows, cols, color, border, to_screen(s), shadow)


def rmwin():
    _c().zot_rmwin()


def killwins():
    _c().zot_killwins()


def wcenter(row, color, s):
    _c().zot_wcenter(row, color, to_screen(s))


def wheading(color, s):
    _c().zot_wheading(color, to_screen(s))


def wdisp(row, col, attr, s):
    _c().zot_wdisp(row, col, attr, to_screen(s))


def getline(r, c, l, ec, xc, s="", t=GL_ANY):
    """Edits s in a field of l cells; returns (the key that ended editing,
    the text as it was left)."""
    data = to_screen(s)
    if len(data) > l:
        raise ValueError(f"zot: getline's text is {len(data)} characters, its field {l}")
    buf = ctypes.create_string_buffer(data, l + 1)
    key = _c().zot_getline(r, c, l, ec, xc, buf, t)
    return key, from_screen(buf.value)


def mouseon():
    _c().zot_mouseon()


def mouseoff():
    _c().zot_mouseoff()


def mouserow():
    return _c().zot_mouserow()


def mousecol():
    return _c().zot_mousecol()


def mousebutton():
    return _c().zot_mousebutton()


def anykey():
    return _c().zot_anykey()


def clearscr(color, color2, title):
    _c().zot_clearscr(color, color2, to_screen(title))


def helpline(color, help):
    _c().zot_helpline(color, to_screen(help))


def msgwin(attr, lines, t, shadow):
    """Shows the lines (a list) in a centred window until a key; returns it."""
    return _c().zot_msgwin(attr, _list(lines), to_screen(t), shadow)


def showmenu(clrn, clrr, s, items):
    """The index of the item chosen (a list of up to MENU_MAX_ITEMS), or -1
    for ESC."""
    return _c().zot_showmenu(clrn, clrr, to_screen(s), _list(items))


def set_pace(on):
    _c().zot_set_pace(1 if on else 0)


def set_heap_room(bytes):
    _c().zot_set_heap_room(bytes)


def delay(milliseconds):
    _c().zot_delay(milliseconds)


def kbhit():
    return _c().zot_kbhit()
