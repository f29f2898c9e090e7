"""The terminal emulators the tour is run in, as data.

Each entry says which Debian packages bring it, its command line, how it is
given its size, the files a fresh HOME needs for settings no option gives,
and what is known of its limits. In a command line, "{size}" stands for the
size's arguments, "{cmd}" for the script it runs, "{home}" for its HOME;
"{cols}" and "{rows}" are the window's size in cells. A multiplexer runs
inside another emulator: `inside` names that one and `wraps` is its own
command line around the script.
"""
from dataclasses import dataclass, field

FONT = 'DejaVu Sans Mono'
# Emulators built on OpenGL draw with Mesa's software renderer under Xvfb.
SOFTWARE_GL = ['env', 'LIBGL_ALWAYS_SOFTWARE=1']


@dataclass(frozen=True)
class Emulator:
    """One emulator's entry; every field but the name and packages may stay empty."""
    name: str
    packages: list
    argv: list = field(default_factory=list)
    size: list = field(default_factory=list)
    files: dict = field(default_factory=dict)
    inside: str = ''
    wraps: list = field(default_factory=list)
    cleanup: list = field(default_factory=list)
    # Keys that open the tutorial page where a click cannot.
    page_by_keys: list = field(default_factory=list)
    # The colour modes it shows, of 24 (bit) and 16.
    modes: tuple = (24, 16)
    # What is known, said always or (with a screen's name, or '*' for any)
    # where that screen fails: (text, when).
    limits: list = field(default_factory=list)


GEOMETRY = ['-geometry', '{cols}x{rows}+0+0']

TABLE = [
    Emulator('xterm', ['xterm'],
             ['xterm', '-fa', FONT, '-fs', '12', '{size}', '+sb', '-xrm', 'XTerm*cursorBlink: false', '-e', '{cmd}'],
             GEOMETRY),
    Emulator('urxvt', ['rxvt-unicode'],
             ['urxvt', '-fn', f'xft:{FONT}:size=12', '{size}', '+sb', '-e', '{cmd}'], GEOMETRY),
    Emulator('st', ['stterm'], ['stterm', '-f', f'{FONT}:size=12', '{size}', '-e', '{cmd}'],
             ['-g', '{cols}x{rows}+0+0']),
    Emulator('kitty', ['kitty'],
             SOFTWARE_GL + ['kitty', '--config', 'NONE', '-o', f'font_family={FONT}', '-o', 'font_size=12',
                            '-o', 'remember_window_size=no', '{size}', '-o', 'cursor_blink_interval=0',
                            '-o', 'placement_strategy=top-left', '{cmd}'],
             ['-o', 'initial_window_width={cols}c', '-o', 'initial_window_height={rows}c']),
    Emulator('alacritty', ['alacritty'],
             SOFTWARE_GL + ['alacritty', '-o', f'font.normal.family={FONT}', '-o', 'font.size=12', '{size}',
                            '-o', 'cursor.style.blinking=Never', '-e', '{cmd}'],
             ['-o', 'window.dimensions.columns={cols}', '-o', 'window.dimensions.lines={rows}']),
    Emulator('xfce4-terminal', ['xfce4-terminal'],
             ['dbus-run-session', '--', 'xfce4-terminal', '--disable-server', '{size}', '--hide-menubar',
              '--hide-toolbar', '--hide-scrollbar', f'--font={FONT} 12', '-x', '{cmd}'],
             ['--geometry', '{cols}x{rows}+0+0']),
    Emulator('konsole', ['konsole'],
             ['dbus-run-session', '--', 'konsole', '--nofork', '--hide-menubar', '--hide-tabbar',
              '-p', f'Font={FONT},12', '{size}', '-p', 'ScrollBarPosition=2', '-p', 'BlinkingCursorEnabled=false',
              '-p', 'ShowTerminalSizeHint=false', '-e', '{cmd}'],
             ['-p', 'TerminalColumns={cols}', '-p', 'TerminalRows={rows}'],
             # Neither toolbar has an option: only this file hides them.
             files={'.config/konsolerc': '[MainWindow][Toolbar mainToolBar]\nHidden=true\n\n'
                                         '[MainWindow][Toolbar sessionToolbar]\nHidden=true\n'},
             limits=[("konsole's toolbar shows (its settings file did not hide it), the pictures include it", ''),
                     ("konsole's differences are a few pixels where glyphs spill over their cells (the fill's "
                      "random glyphs), in other places from run to run, which the repaint before each picture "
                      "does not even out as it does elsewhere", '*')]),
    Emulator('mlterm', ['mlterm'], ['mlterm', '{size}', '-e', '{cmd}'], GEOMETRY,
             files={'.mlterm/main': 'type_engine = xft\nfontsize = 16\nuse_scrollbar = false\nblink_cursor = false\n',
                    '.mlterm/aafont': f'DEFAULT = {FONT}\n'},
             limits=[('font size 16 pixels (mlterm counts pixels, 12 points at 96 dpi)', ''),
                     ('mlterm ignores an SGR of more than 10 parameters (the renderer keeps to 10: '
                      'test_render checks it)', '*')]),
    Emulator('lxterminal', ['lxterminal'], ['dbus-run-session', '--', 'lxterminal', '{size}', '-e', '{cmd}'],
             ['--geometry={cols}x{rows}'],
             files={'.config/lxterminal/lxterminal.conf':
                    f'[general]\nfontname={FONT} 12\nhidescrollbar=true\nhidemenubar=true\ncursorblinks=false\n'
                    'geometry_columns={cols}\ngeometry_rows={rows}\n'}),
    Emulator('tmux', ['xterm', 'tmux'], inside='xterm',
             wraps=['tmux', '-f', '{home}/tmux.conf', '-S', '{home}/tmux.sock', 'new-session', '{cmd}'],
             # No status line (it would take a row), and the outer xterm's 24-bit colour.
             files={'tmux.conf': 'set -g status off\nset -as terminal-features ",xterm*:RGB"\n'},
             # The server outlives its window.
             cleanup=['tmux', '-S', '{home}/tmux.sock', 'kill-server'],
             limits=[("tmux set up with status off (its status line would take a row) and "
                      "terminal-features ',xterm*:RGB'", '')]),
    Emulator('screen', ['xterm', 'screen'], inside='xterm', wraps=['screen', '-c', '{home}/screenrc', '{cmd}'],
             files={'screenrc': 'startup_message off\nautodetach off\n'},
             page_by_keys=['Down', 'Down', 'Return'], modes=(16,),
             limits=[('GNU screen 4 drops 24-bit colour codes: the tour draws in 16 colours there, and the '
                      '24-bit chart is not drawn', ''),
                     ('GNU screen set up with startup_message off and autodetach off', ''),
                     ('the page opened by keys: the tour keeps the mouse off inside GNU screen, which holds a '
                      'lone ESC back while a program has mouse reports on', ''),
                     ('GNU screen has no alternate screen unless .screenrc says altscreen on, so the '
                      "user's screen does not come back", 'after')]),
]

BY_NAME = {e.name: e for e in TABLE}
# The emulator whose pictures the README shows, and whose zoom is taken frame by frame.
README_EMULATOR = 'xterm'


def fill(words, **values):
    """The words of a command line with the placeholders given values."""
    return [w.format(**values) for w in words]


def command_line(emu, cmd, home, cols, rows):
    """The whole command line of emulator emu running cmd in a window of
    cols x rows cells; a multiplexer's is its outer emulator's around it
    (the script that runs it is written by the caller as cmd)."""
    outer = BY_NAME[emu.inside] if emu.inside else emu
    size = fill(outer.size, cols=cols, rows=rows)
    argv = []
    for word in outer.argv:
        argv += size if word == '{size}' else [word.format(cmd=cmd, home=home)]
    return argv
