"""greet: examples/greet.c in Python. Asks your name in a window, greets you
in a message window, and once the terminal is back prints the greeting.

    python3 -m zot.greet [GREETING]

GREETING is "Hello" unless given. Status 0 after the greeting, 1 for ESC at
the name, 2 when there is no terminal to draw on.
"""
import sys

import zot

# What greet.c's buffers hold: the greeting is cut to 39 characters, the
# line to 79.
GREETING = 39
LINE = 79


def ask_and_greet(greeting):
    """The two screens: the greeting line shown (a str), or None for ESC."""
    frame = zot.makeattr(zot.WHITE, zot.BLUE)
    editing = zot.makeattr(zot.YELLOW, zot.RED)
    field = zot.makeattr(zot.BLACK, zot.CYAN)
    # A click places the cursor in the name and closes the greeting.
    zot.mouseon()

    zot.newwin(9, 20, 5, 42, frame, zot.BORDER_SINGLE, "[ Your name ]", zot.SH_RIGHT)
    zot.wcenter(3, frame, "Enter: done  ESC: quit")
    key, name = zot.getline(11, 28, 24, editing, field, "", zot.GL_TEXT)
    if key == zot.KEY_ESC:
        zot.rmwin()
        return None

    line = zot.text(zot.to_screen(greeting)[:GREETING], ", ", name, "!")[:LINE]
    zot.msgwin(zot.makeattr(zot.BLACK, zot.LIGHT_GREY), [line], "[ Greetings ]", zot.SH_LEFT)
    zot.rmwin()
    return zot.from_screen(line)


def main(argv=None):
    argv = sys.argv[1:] if argv is None else argv
    try:
        # The screen is ZOT's in the block, and the terminal is back after it.
        with zot.console():
            shown = ask_and_greet(argv[0] if argv else "Hello")
    except zot.ConsoleError as e:
        # No terminal to draw on: the console's one line says so.
        print(e, file=sys.stderr)
        return 2
    if shown is None:
        return 1
    print(shown)
    return 0


if __name__ == "__main__":
    sys.exit(main())
