"""Finding and loading a console's shared library, and declaring its calls.

A process uses one console: the terminal's (libzot_terminal) for people, the
headless one (libzot_headless) for tests. Each is a shared library over the
library itself (libzot, which the loader brings in with it) and holds the
console's state, so the first to load is the process's console and asking
for the other is an error.
"""
import ctypes
import os
import pathlib
import re
import sys

# The folder that holds the libraries, when they are neither in the build tree
# the package was built from nor on the loader's path.
SETTING = "ZOT_LIBRARY_DIR"
CONSOLES = ("terminal", "headless")
# The build tree's folders, in the order looked in: scripts/python.sh's, then
# scripts/test.sh --shared's.
BUILD_DIRS = ("build/python", "build/shared")


class ZotError(RuntimeError):
    """A library that cannot be found or loaded, a second console, a console
    that cannot start: the message says which and what to do."""


def _origin():
    """(checkout, major, minor): where the package was built from and the
    library version it is for. From zot/_built.py once installed; from the
    checkout around these sources when they are used in place."""
    try:
        from . import _built
        return pathlib.Path(_built.CHECKOUT), _built.VERSION_MAJOR, _built.VERSION_MINOR
    except ImportError:
        checkout = pathlib.Path(__file__).resolve().parents[4]
        text = (checkout / "zot" / "include" / "zot" / "version.h").read_text()
        found = dict(re.findall(r"^#define ZOT_VERSION_(MAJOR|MINOR) (\d+)", text, re.M))
        return checkout, int(found["MAJOR"]), int(found["MINOR"])


def _soname(stem):
    """A library's file name as the loader knows it: the version is in it,
    so a library of another version is never taken."""
    _, major, minor = _origin()
    version = f"{major}.{minor}" if major == 0 else f"{major}"
    if sys.platform == "darwin":
        return f"lib{stem}.{version}.dylib"
    return f"lib{stem}.so.{version}"


def file_name(console):
    """The console's library: libzot_terminal.so.0.3, say."""
    return _soname(f"zot_{console}")


def _open(path):
    """The library at path, loaded. Where the library it stands on (libzot)
    lies beside it, as in an installed prefix, that one is loaded first: an
    installed console carries no run path to find it by, and the loader takes
    a library already in the process for the one the console names. The
    console is then global, for libzot's calls into it to be found."""
    core = pathlib.Path(path).parent / _soname("zot")
    if not (os.path.isabs(path) and core.exists()):
        return ctypes.CDLL(path)
    _load_before_its_console(core)
    return ctypes.CDLL(path, mode=ctypes.RTLD_GLOBAL)


def _load_before_its_console(core):
    """Loads libzot with its calls bound when first made, as ctypes cannot:
    the console they go to is not there yet."""
    libc = ctypes.CDLL(None)
    libc.dlopen.restype = ctypes.c_void_p
    libc.dlopen.argtypes = [ctypes.c_char_p, ctypes.c_int]
    libc.dlerror.restype = ctypes.c_char_p
    if not libc.dlopen(os.fsencode(core), os.RTLD_LAZY | os.RTLD_GLOBAL):
        raise OSError(os.fsdecode(libc.dlerror() or b"dlopen failed"))


def places(console, directory=None):
    """Where the library is looked for, in order, each as (folder, path,
    whether it is passed over when not there): the folder given (or
    ZOT_LIBRARY_DIR), alone when there is one; else the build tree, then the
    bare name for the loader's own search (LD_LIBRARY_PATH, ldconfig's cache,
    the system's folders)."""
    name = file_name(console)
    directory = directory or os.environ.get(SETTING)
    if directory:
        return [(str(directory), str(pathlib.Path(directory) / name), False)]
    checkout, _, _ = _origin()
    tree = [checkout / d / "platform" / console for d in BUILD_DIRS]
    return [(str(d), str(d / name), True) for d in tree] + [("the loader's path", name, False)]


def open_library(console, directory=None):
    """(path, library) for the console, or ZotError saying where it looked."""
    if console not in CONSOLES:
        raise ZotError(f"zot: no console {console!r}; there are {', '.join(CONSOLES)}")
    looked = places(console, directory)
    for _, path, optional in looked:
        if optional and not os.path.exists(path):
            continue
        try:
            return path, _open(path)
        except OSError as e:
            why = str(e)
    raise ZotError(
        f"zot: cannot load {file_name(console)} ({why}); looked in "
        f"{', '.join(folder for folder, _, _ in looked)}. Build it with 'bash scripts/python.sh build' "
        f"in ZOT's checkout, or set {SETTING} to the folder that holds it")


class Window(ctypes.Structure):
    """zot_c.h's struct zot_window."""


Window._fields_ = [
    ("topr", ctypes.c_int),
    ("topc", ctypes.c_int),
    ("botr", ctypes.c_int),
    ("botc", ctypes.c_int),
    ("att", ctypes.c_int),
    ("bor", ctypes.c_int),
    ("scrbuff", ctypes.c_void_p),
    ("prev", ctypes.POINTER(Window)),
]

_int = ctypes.c_int
_str = ctypes.c_char_p
_strs = ctypes.POINTER(ctypes.c_char_p)

# zot_c.h's calls: (result, parameters). mcat and mcatn are left out: Python
# joins and cuts its strings itself (zot.text builds screen text).
CALLS = {
    "zot_fill": (None, [_int, _int, _int, _int, _int, ctypes.c_char]),
    "zot_attribute": (None, [_int, _int, _int, _int, _int]),
    "zot_display": (None, [_int, _int, _int, _str]),
    "zot_center": (None, [_int, _int, _str]),
    "zot_drawbox": (None, [_int, _int, _int, _int, _int, _int, _str]),
    "zot_zoombox": (None, [_int, _int, _int, _int, _int, _int, _str]),
    "zot_cw": (ctypes.POINTER(Window), []),
    "zot_newwin": (_int, [_int, _int, _int, _int, _int, _int, _str, _int]),
    "zot_rmwin": (None, []),
    "zot_killwins": (None, []),
    "zot_wcenter": (None, [_int, _int, _str]),
    "zot_wheading": (None, [_int, _str]),
    "zot_wdisp": (None, [_int, _int, _int, _str]),
    "zot_getkey": (_int, []),
    "zot_getkey_within": (_int, [ctypes.c_uint]),
    "zot_getline": (_int, [_int, _int, _int, _int, _int, ctypes.c_char_p, _int]),
    "zot_mouseon": (None, []),
    "zot_mouseoff": (None, []),
    "zot_mouserow": (_int, []),
    "zot_mousecol": (_int, []),
    "zot_mousebutton": (_int, []),
    "zot_anykey": (_int, []),
    "zot_clearscr": (None, [_int, _int, _str]),
    "zot_helpline": (None, [_int, _str]),
    "zot_msgwin": (_int, [_int, _strs, _str, _int]),
    "zot_showmenu": (_int, [_int, _int, _str, _strs]),
    "zot_from_utf8": (_int, [ctypes.c_char_p, _int, _str]),
    "zot_to_utf8": (_int, [ctypes.c_char_p, _int, _str]),
    "zot_start_console": (_str, [_int]),
    "zot_end_console": (None, []),
    "zot_set_pace": (None, [_int]),
    "zot_set_heap_room": (None, [ctypes.c_ulong]),
    "zot_delay": (None, [ctypes.c_uint]),
    "zot_kbhit": (_int, []),
}

# zot/headless_c.h's calls, in the headless library alone.
HEADLESS_CALLS = {
    "zot_headless_reset": (None, []),
    "zot_headless_press": (None, [_int]),
    "zot_headless_type": (None, [_str]),
    "zot_headless_click": (None, [_int, _int, _int]),
    "zot_headless_wheel": (_int, [_int, _int, _int]),
    "zot_headless_keys_left": (_int, []),
    "zot_headless_cell_char": (_int, [_int, _int]),
    "zot_headless_cell_attr": (_int, [_int, _int]),
    "zot_headless_row_text": (_int, [_int, ctypes.c_char_p, _int]),
    "zot_headless_cursor_row": (_int, []),
    "zot_headless_cursor_col": (_int, []),
    "zot_headless_refuse_start": (None, [_str]),
    "zot_headless_console_taken": (_int, []),
    "zot_headless_when_out_of_keys": (None, [_int]),
    "zot_headless_keys_ran_out": (_int, []),
}


def declare(lib, calls):
    """Gives each call its types; one missing is a library of another
    version (or another console), said plainly."""
    for name, (result, params) in calls.items():
        try:
            fn = getattr(lib, name)
        except AttributeError:
            raise ZotError(f"zot: {lib._name} has no {name}: the library of another console or version")
        fn.restype = result
        fn.argtypes = params


# The process's one console, once loaded.
class _State:
    lib = None
    console = None
    path = None


def load(console="terminal", directory=None):
    """Loads the console's library (once per process) and returns its path.
    The first call of the module loads the terminal's unless the program
    loaded one before: zot.headless loads the headless console's."""
    if _State.lib is not None:
        if console != _State.console:
            raise ZotError(f"zot: this process already uses the {_State.console} console "
                           f"({_State.path}); a process uses one console")
        return _State.path
    path, lib = open_library(console, directory)
    declare(lib, CALLS)
    if console == "headless":
        declare(lib, HEADLESS_CALLS)
    _State.lib, _State.console, _State.path = lib, console, path
    return path


def lib():
    """The loaded library, the terminal console's unless one was loaded."""
    if _State.lib is None:
        load()
    return _State.lib


def loaded_console():
    """The process's console ("terminal" or "headless"), None before one loads."""
    return _State.console
