"""Starting and ending the console, and reading keys.

The terminal console takes the terminal over when it starts (raw mode, the
alternate screen) and gives it back when it ends: in the with block the
screen is ZOT's, after it print() reaches the terminal as usual.
"""
import contextlib
import signal

from . import _library
from ._constants import CONSOLE_STDIO
from ._library import ZotError

class ConsoleError(ZotError):
    """The console cannot start (no terminal, say); the message says why."""


def start_console(where=CONSOLE_STDIO):
    """Starts the console (CONSOLE_STDIO: on standard input and output;
    CONSOLE_TTY: on the program's own terminal), or raises ConsoleError with
    the reason, having changed nothing. Starting a console that runs does
    nothing; the first drawing call starts it anyway, but ends the program
    (status 2, one line on stderr) where it cannot."""
    why = _library.lib().zot_start_console(where)
    if why is not None:
        raise ConsoleError(why.decode("utf-8", "replace"))


def end_console():
    """Gives the terminal back: the picture still owed is sent, then the
    terminal is put back as every way out does. After it, output reaches the
    terminal as usual; a later start (or the next call that draws or reads a
    key) takes the screen again."""
    _library.lib().zot_end_console()


def _interrupt_by_default():
    """Ctrl-C's SIGINT left to the terminal console, as in a C program: it
    puts the terminal back and ends the program. Python's own handler only
    notes the signal until the interpreter runs again, which it does not
    while the library waits for a key, so Ctrl-C would do nothing. Python's
    handler is returned, to put back; one of the program's own is kept, and
    so is everything off the main thread, where signals cannot be set."""
    if _library.loaded_console() != "terminal":
        return None
    try:
        if signal.getsignal(signal.SIGINT) is signal.default_int_handler:
            signal.signal(signal.SIGINT, signal.SIG_DFL)
            return signal.default_int_handler
    except ValueError:
        pass
    return None


@contextlib.contextmanager
def console(where=CONSOLE_STDIO):
    """The console for the with block: started on entry (ConsoleError when it
    cannot), ended on the way out, however the block ends. In the block
    Ctrl-C ends the program, the terminal put back first."""
    _library.lib()
    python_handler = _interrupt_by_default()
    try:
        start_console(where)
        try:
            yield
        finally:
            end_console()
    finally:
        if python_handler is not None:
            signal.signal(signal.SIGINT, python_handler)


def getkey(timeout_ms=None):
    """Waits for a key and returns it (getkey's codes); with timeout_ms,
    waits at most that long, paced like the rest, and returns None if no key
    came."""
    c = _library.lib()
    if timeout_ms is None:
        return c.zot_getkey()
    # 0 is no key's code: getkey gives an extended key as 256 and more.
    return c.zot_getkey_within(timeout_ms) or None
