"""One X display per emulator, the emulator started on it as a user starts
it, and the keys and mouse sent to its window with xdotool."""
import os
import shlex
import shutil
import signal
import subprocess
import time

import emulators


def wait_for(check, seconds, step=0.05):
    """Whether check() came true within the seconds given."""
    end = time.monotonic() + seconds
    while True:
        if check():
            return True
        if time.monotonic() >= end:
            return False
        time.sleep(step)


def wait_for_file(path, seconds):
    """Whether the file came within the seconds given."""
    return wait_for(lambda: os.path.exists(path), seconds)


class Display:
    """An X server on a display number it picks itself, so that runs side by
    side never collide. It must not reset when one emulator leaves: for a
    moment then the next one could not connect."""

    def __init__(self, folder):
        read_end, write_end = os.pipe()
        self.log = open(os.path.join(folder, 'xvfb.log'), 'wb')
        self.server = subprocess.Popen(
            ['Xvfb', '-displayfd', str(write_end), '-screen', '0', '1280x1024x24', '-nolisten', 'tcp', '-noreset'],
            pass_fds=[write_end], stdout=self.log, stderr=subprocess.STDOUT)
        os.close(write_end)
        with os.fdopen(read_end) as answer:
            number = answer.readline().strip()
        socket = f'/tmp/.X11-unix/X{number}'
        if not number or not wait_for(lambda: os.path.exists(socket), 10):
            self.stop()
            with open(os.path.join(folder, 'xvfb.log'), errors='replace') as f:
                raise RuntimeError('Xvfb did not start: ' + (f.read().strip().splitlines() or [''])[-1])
        self.name = ':' + number

    def stop(self):
        """Ends the X server."""
        self.server.terminate()
        self.server.wait()
        self.log.close()

    def run(self, *args, timeout=10):
        """An X client on this display; its output, or None where it failed."""
        try:
            done = subprocess.run(list(args), env=dict(os.environ, DISPLAY=self.name), capture_output=True,
                                  timeout=timeout, text=True)
        except subprocess.TimeoutExpired:
            return None
        return done.stdout if done.returncode == 0 else None


def write_settings(emu, home, cols, rows):
    """The fresh HOME, with the files only it can give its settings from."""
    shutil.rmtree(home, ignore_errors=True)
    os.makedirs(os.path.join(home, '.config'))
    os.makedirs(os.path.join(home, 'run'), mode=0o700)
    for name, text in emu.files.items():
        path = os.path.join(home, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, 'w') as f:
            f.write(text.format(cols=cols, rows=rows))


def wrapped(emu, cmd, home):
    """The script to run: cmd itself, or a script that runs it inside the
    multiplexer."""
    if not emu.wraps:
        return cmd
    script = os.path.join(home, f'in-{emu.name}.sh')
    with open(script, 'w') as f:
        f.write('#!/bin/sh\nexec ' + shlex.join(emulators.fill(emu.wraps, home=home, cmd=cmd)) + '\n')
    os.chmod(script, 0o755)
    return script


class Running:
    """Emulator emu on the display, running the script cmd, as a user starts
    it: a fresh HOME and the few variables a desktop session gives its
    programs, nothing set for what runs inside."""

    def __init__(self, emu, display, cmd, home, cols=80, rows=25):
        self.emu, self.display, self.home = emu, display, home
        write_settings(emu, home, cols, rows)
        argv = emulators.command_line(emu, wrapped(emu, cmd, home), home, cols, rows)
        env = {'HOME': home, 'PATH': os.environ['PATH'], 'DISPLAY': display.name, 'LANG': 'C.UTF-8',
               'XDG_RUNTIME_DIR': os.path.join(home, 'run'), 'XDG_CONFIG_HOME': os.path.join(home, '.config')}
        self.log = open(os.path.join(home, 'emulator.log'), 'wb')
        self.process = subprocess.Popen(argv, env=env, stdin=subprocess.DEVNULL, stdout=self.log,
                                        stderr=subprocess.STDOUT, start_new_session=True)

    def last_words(self):
        """The last lines the emulator wrote, to say why it did not come up."""
        with open(os.path.join(self.home, 'emulator.log'), errors='replace') as f:
            return ' '.join(f.read().strip().splitlines()[-2:])

    def finish(self):
        """Ends the emulator's process group, and what outlives it."""
        if self.emu.cleanup:
            subprocess.run(emulators.fill(self.emu.cleanup, home=self.home), capture_output=True)
        for sig, pause in ((signal.SIGTERM, 0.2), (signal.SIGKILL, 0)):
            try:
                os.killpg(self.process.pid, sig)
            except ProcessLookupError:
                break
            time.sleep(pause)
        self.process.wait()
        self.log.close()


def window_area(display, win):
    """The window's width and height in pixels (0 where it has gone)."""
    said = display.run('xdotool', 'getwindowgeometry', '--shell', win) or ''
    geometry = dict(line.split('=', 1) for line in said.split())
    return int(geometry.get('WIDTH', 0)), int(geometry.get('HEIGHT', 0))


def find_window(display):
    """The emulator's window: the largest top-level window on the display once
    one shows (up to 30 s); None if none does."""
    found = []

    def largest():
        """Whether the largest window on the display is large enough to be the emulator's."""
        wins = (display.run('xdotool', 'search', '--onlyvisible', '--maxdepth', '1', '.') or '').split()
        sizes = [(w * h, win) for win in wins for w, h in [window_area(display, win)]]
        best = max(sizes, default=(0, None))
        found[:] = [best[1]]
        return best[0] > 40000

    return found[0] if wait_for(largest, 30, 0.1) else None


def focus(display, win):
    """Gives the window the keyboard, as a click on it would."""
    display.run('xdotool', 'windowfocus', '--sync', win, timeout=5)


def click_pixel(display, win, x, y, button):
    """One press and release of a button at a pixel of the window."""
    display.run('xdotool', 'mousemove', '--window', win, str(x), str(y), 'click', str(button))


def send(display, win, words, click):
    """Sends xdotool key names, text:CHARS to type, and click:ROW:COL, which
    click(cell) does."""
    focus(display, win)
    for word in words:
        if word.startswith('text:'):
            display.run('xdotool', 'type', '--delay', '40', '--', word[5:])
        elif word.startswith('click:'):
            click(word[6:])
        else:
            display.run('xdotool', 'key', '--delay', '40', word)
        time.sleep(0.05)
