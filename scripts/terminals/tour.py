"""One run of the tour in an emulator: the keys that lead through it, the
pictures taken on the way, and the reference dump of each screen.

The screen of a reference comes from the headless tour run with the same
keys (tour_screen), or, for the screens that hang on the clock (the
greeting's two seconds, the random fill and storm), from the very bytes the
program sent in this run, recorded by the relay between it and the emulator
and replayed in libvterm (vt_screen)."""
import os
import shlex
import signal
import subprocess
import time

import findings
import mouse
import pictures
import xsession

TOOLS = 'build/terminals-tools'


def tool(name):
    """A tool's absolute path, for the scripts the emulators run from their own HOME."""
    return os.path.abspath(os.path.join(TOOLS, 'tests/emulators', name))


def zotdemo():
    """The tour's absolute path."""
    return os.path.abspath(os.path.join(TOOLS, 'demo/zotdemo'))


NAME_KEYS = ['text:Adz', 'BackSpace', 'text:a', 'Home', 'Insert', 'text:Lady ', 'End']
# The fill() page by a click on its item, "Fill() Demo", two below the bar.
FILL_ITEM = 'click:13:35'
# Each screen: what leads to it from the one before (keys; settle:S waits
# up to S seconds for the program to rest, sleep:S waits S seconds); how its
# picture is taken (a shot, or held at a whole frame: one picture or a
# blinking series); and where its reference comes from (the headless tour
# given every key so far, or the log of what was sent).
STEPS = [
    ('title', ['settle:20'], 'shot', 'tour'),
    ('name', NAME_KEYS + ['settle:10'], 'shot', 'tour'),
    # The greeting stands two seconds.
    ('greeting', ['Return', 'sleep:1'], 'held', 'log'),
    ('menu', ['settle:10', 'Down', 'Down', 'settle:10'], 'shot', 'tour'),
    ('page', [FILL_ITEM, 'settle:10'], 'shot', 'tour'),
    ('fill', ['space', 'settle:60'], 'shot', 'log'),
    # The storm runs until a key; the next key ends the pile of windows under
    # the blinking help line, which is held mid-way (the pile fills the heap
    # within about a second).
    ('storm', ['space', 'settle:10'] + ['Down'] * 6 + ['Return', 'settle:10', 'space', 'settle:10', 'space',
                                                       'sleep:2', 'space', 'sleep:0.4'], 'held series', 'log'),
    ('closing', ['space', 'settle:30', 'Escape', 'settle:10'], 'shot', 'tour'),
]
SCREENS = [s[0] for s in STEPS] + ['after']

# What a user's terminal shows before the tour starts, to compare with what
# it shows after.
PROMPT = (r'\033[0m\033[H\033[2J\033[1muser@host\033[0m:\033[34m~\033[0m$ echo before\nbefore\n'
          r'\033[1muser@host\033[0m:\033[34m~\033[0m$ zotdemo')


def read(path):
    """A file's text, or '' where there is none."""
    try:
        with open(path, errors='replace') as f:
            return f.read()
    except OSError:
        return ''


def tour_script(run):
    """What the emulator runs: a user's screen, the size and colour variables
    the emulator gave, then the tour through the relay once told to go, then
    its exit status; and it stays. Nothing is set for the tour."""
    def q(name):
        """A file of the run, quoted for the shell."""
        return shlex.quote(os.path.join(run, name))
    text = f"""#!/bin/sh
printf '{PROMPT}'
stty size > {q('size')}
printf 'TERM=%s\\nCOLORTERM=%s\\n' "${{TERM-}}" "${{COLORTERM-(unset)}}" > {q('env')}
touch {q('ready')}
while [ ! -e {q('go')} ]; do sleep 0.05; done
{shlex.quote(tool('relay'))} {q('tour.log')} {q('relay.pid')} {shlex.quote(zotdemo())}
echo $? > {q('status')}
exec sleep 100000
"""
    path = os.path.join(run, 'tour.sh')
    with open(path, 'w') as f:
        f.write(text)
    os.chmod(path, 0o755)
    return path


class Tour:
    """The tour under way in emulator emu on a display, in folder run."""

    def __init__(self, emu, display, run, zoom=False):
        self.emu, self.display, self.run, self.zoom = emu, display, run, zoom
        self.notes, self.win, self.keys = [], None, []
        self.log = os.path.join(run, 'tour.log')

    def path(self, name):
        """A file of this run."""
        return os.path.join(self.run, name)

    def start(self, cols=80, rows=25):
        """The emulator up with the user's screen, before the tour; False
        (with a note) when it did not come up."""
        started = time.monotonic()
        self.emulator = xsession.Running(self.emu, self.display, tour_script(self.run), self.path('home'), cols, rows)
        if xsession.wait_for_file(self.path('ready'), 40):
            self.win = xsession.find_window(self.display)
        if not self.win:
            self.notes.append('the emulator did not come up: ' + self.emulator.last_words())
            return False
        self.first_picture = time.monotonic() - started
        time.sleep(0.5)
        size = read(self.path('size')).split()
        if size != [str(rows), str(cols)]:
            self.notes.append(f'the terminal is {" ".join(size)} (rows columns), not {rows} {cols}')
        return True

    def go(self):
        """Lets the tour start, and waits until the relay runs it."""
        open(self.path('go'), 'w').close()
        xsession.wait_for_file(self.path('relay.pid'), 10)

    def settle(self, seconds):
        """Waits until the program has sent nothing for 0.6 s (up to the seconds given)."""
        sizes = []

        def resting():
            """True once the log has kept its size for 0.6 s."""
            sizes.append(os.path.getsize(self.log) if os.path.exists(self.log) else 0)
            return len(sizes) > 6 and len(set(sizes[-7:])) == 1
        xsession.wait_for(resting, seconds, 0.1)

    def signal_relay(self, sig):
        """Sends the relay a signal; False where it is not running."""
        try:
            os.kill(int(read(self.path('relay.pid'))), sig)
            return True
        except (OSError, ValueError):
            return False

    def hold(self):
        """Holds the program's output at a whole frame; the log then is what
        the emulator shows."""
        return self.signal_relay(signal.SIGUSR1) and xsession.wait_for_file(self.log + '.held', 10)

    def release(self):
        """Lets the program's output go on."""
        self.signal_relay(signal.SIGUSR2)

    def click(self, cell):
        """Opens the page the click is for: by keys where the emulator needs
        them, frame by frame for the README, otherwise by the click."""
        if self.emu.page_by_keys:
            xsession.send(self.display, self.win, self.emu.page_by_keys, None)
        elif self.zoom:
            self.zoom_frames(cell)
        else:
            mouse.click_cell(self.display, self.win, self.log + '.in', cell, self.notes)

    def act(self, words):
        """Does what leads to the next screen; the keys are kept for its reference."""
        for word in words:
            kind, _, value = word.partition(':')
            if kind == 'settle':
                self.settle(float(value))
            elif kind == 'sleep':
                time.sleep(float(value))
            else:
                self.keys.append(word)
                xsession.send(self.display, self.win, [word], self.click)

    def capture(self, screen, how, reference):
        """The screen's picture, and its reference while the screen still
        stands; a series where the screen or the cursor blinks."""
        blinks = how == 'held series'
        if how == 'shot':
            self.take(screen, blinks)
            self.reference(screen, reference)
            return
        if self.hold():
            self.take(screen, blinks)
            self.reference(screen, reference)
        self.release()

    def take(self, screen, blinks=False):
        """One picture of the screen, or a series where it or the cursor blinks."""
        base = self.path(screen)
        if blinks or findings.cursor_blinks(self.log):
            pictures.shot_series(self.display, self.win, base)
        else:
            pictures.shot(self.display, self.win, base + '.png')

    def reference(self, screen, source):
        """The reference dump of a screen; what the tool says goes to the notes."""
        dump = self.path(f'ref/{screen}.scr')
        if source == 'tour':
            argv = [tool('tour_screen'), dump] + self.keys
        else:
            argv = [tool('vt_screen'), self.log, dump]
        done = subprocess.run(argv, capture_output=True, text=True)
        self.notes += done.stderr.strip().splitlines()

    def drive(self):
        """Every screen in turn, and the terminal once the tour has ended."""
        pictures.shot(self.display, self.win, self.path('ref/after.png'))
        self.go()
        for screen, words, how, reference in STEPS:
            self.act(words)
            self.capture(screen, how, reference)
        xsession.send(self.display, self.win, ['space'], None)
        if not xsession.wait_for_file(self.path('status'), 10):
            self.notes.append('the tour did not end after the closing key')
        time.sleep(0.3)
        pictures.shot(self.display, self.win, self.path('after.png'))
        status = read(self.path('status')).strip()
        if status != '0':
            self.notes.append(f'exit status {status}')

    def zoom_frames(self, cell):
        """The click on the menu item, taken frame by frame: the menu shrinks
        shut and the tutorial page zooms open. The click's pixel is found
        first; then the relay holds the output and lets one frame through at a
        time; each is taken as it stands (no repaint: the animation shows no
        glyph that spills over its cell). Frames go to zoom/."""
        folder = self.path('zoom')
        os.makedirs(folder, exist_ok=True)
        row, col = (int(n) for n in cell.split(':'))
        xsession.focus(self.display, self.win)
        at = mouse.cell_pixel(self.display, self.win, self.log + '.in', row, col)
        if not at:
            self.notes.append(f'no click on row {row}, column {col}: the emulator reported no mouse there')
            return
        if not self.hold():
            return
        pictures.xwd(self.display, self.win, os.path.join(folder, '0000.xwd'))
        xsession.click_pixel(self.display, self.win, at[0], at[1], 1)
        for n in range(1, 401):
            os.remove(self.log + '.held')
            # Looked for often: the tour drops the frames in between while
            # one waits here, as it would on a slow line.
            held = self.signal_relay(signal.SIGURG) and \
                xsession.wait_for(lambda: os.path.exists(self.log + '.held'), 2, 0.002)
            if not held:
                break
            pictures.xwd(self.display, self.win, os.path.join(folder, f'{n:04}.xwd'))
        self.release()
