"""The constants of zot/zot_c.h, without their ZOT_ prefix (the module is the
prefix): zot.YELLOW, zot.KEY_UP, zot.GL_TEXT. tests/test_interface.py
holds them to the header."""

# Colours: a foreground takes all sixteen, a background the first eight.
BLACK = 0
BLUE = 1
GREEN = 2
CYAN = 3
RED = 4
MAGENTA = 5
BROWN = 6
LIGHT_GREY = 7
DARK_GREY = 8
LIGHT_BLUE = 9
LIGHT_GREEN = 10
LIGHT_CYAN = 11
LIGHT_RED = 12
LIGHT_MAGENTA = 13
YELLOW = 14
WHITE = 15

# The colour escape: in screen text the byte after it is the attribute of
# the rest of the string (zot.text builds such strings).
COLOR_ESCAPE = b"\xff"

BORDER_SINGLE = 1
BORDER_DOUBLE = 2
BORDER_DOUBLE_TOP = 3

SH_NONE = 0
SH_LEFT = 1
SH_RIGHT = 2

# Keys as getkey returns them: an ordinary key its code, an extended key 256
# and its scan code.
KEY_CTRL_E = 5
KEY_BACKSPACE = 8
KEY_TAB = 9
KEY_ENTER = 13
KEY_CTRL_R = 18
KEY_ESC = 27
KEY_SHIFT_TAB = 256 + 15
KEY_F1 = 256 + 59
KEY_F10 = 256 + 68
KEY_HOME = 256 + 71
KEY_UP = 256 + 72
KEY_PGUP = 256 + 73
KEY_LEFT = 256 + 75
KEY_RIGHT = 256 + 77
KEY_END = 256 + 79
KEY_DOWN = 256 + 80
KEY_PGDN = 256 + 81
KEY_INS = 256 + 82
KEY_DEL = 256 + 83

# What getline takes.
GL_ANY = 0
GL_DIGITS = 1
GL_UPPER = 2
GL_TEXT = 3

MENU_MAX_ITEMS = 20

# Mouse codes from getkey while the mouse is on, and its buttons.
KEY_MOUSE_PRESS = 512
KEY_MOUSE_RELEASE = 513
KEY_WHEEL_UP = 514
KEY_WHEEL_DOWN = 515

MOUSE_LEFT = 1
MOUSE_MIDDLE = 2
MOUSE_RIGHT = 3

# Where start_console draws: on standard input and output, or on the
# program's own terminal (/dev/tty) whatever they are.
CONSOLE_STDIO = 0
CONSOLE_TTY = 1


# The helpers zot_c.h has as static inline functions, which no shared library
# exports.

def makeattr(fg, bg, blink=0):
    """Foreground fg on background bg, blinking when blink is true."""
    return (fg & 0x0F) | (bg & 0x07) << 4 | (0x80 if blink else 0)


def ismouse(k):
    """Whether getkey's k is a mouse code rather than a key."""
    return KEY_MOUSE_PRESS <= k <= KEY_WHEEL_DOWN


def isanykey(k):
    """Whether k answers "press any key": a key, or a button pressed."""
    return not ismouse(k) or k == KEY_MOUSE_PRESS
