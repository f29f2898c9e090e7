"""ZOT, the 80x25 PC text screen, from Python: the calls of zot/zot_c.h over
ctypes, with no compiler needed.

    import zot
    with zot.console():
        zot.newwin(8, 21, 9, 40, zot.makeattr(zot.YELLOW, zot.BLUE), zot.BORDER_DOUBLE,
                   "[ Hello ]", zot.SH_RIGHT)
        zot.wcenter(3, zot.makeattr(zot.WHITE, zot.BLUE), "Hello from Python!")
        zot.getkey()
        zot.rmwin()
    print("back on the terminal")

The names are zot_c.h's without the prefix; zot.h's comments are the
reference. The shared library is looked for in ZOT_LIBRARY_DIR when it is
set, else in the build tree of the checkout the package was built from, else
on the loader's path. zot.headless is the headless console, for tests.
"""
from ._constants import *  # noqa: F401,F403 (the constants are the module's own)
from ._library import ZotError, load  # noqa: F401
from ._calls import (  # noqa: F401
    to_screen, from_screen, text, Window,
    fill, attribute, display, center, drawbox, zoombox,
    cw, newwin, rmwin, killwins, wcenter, wheading, wdisp,
    getline, mouseon, mouseoff, mouserow, mousecol, mousebutton, anykey,
    clearscr, helpline, msgwin, showmenu,
    set_pace, set_heap_room, delay, kbhit,
)
from ._console import ConsoleError, start_console, end_console, console, getkey  # noqa: F401


def version():
    """(major, minor): the library version the package is for."""
    from ._library import _origin
    _, major, minor = _origin()
    return major, minor


# Errors are named as a program sees them: zot.ZotError, zot.ConsoleError.
ZotError.__module__ = ConsoleError.__module__ = "zot"
