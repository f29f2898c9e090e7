"""A program on a pseudo-terminal of 80x25, its output read by pyte, an
emulator that answers the terminal's reports as a terminal would, with the
alternate screen (which pyte lacks) added, so that what a program prints after
it has given the terminal back is seen where its user would see it."""
import fcntl
import os
import select
import signal
import struct
import subprocess
import termios
import time

import pyte

PATIENCE = 20.0  # seconds: a bound for slow machines, never a speed goal
ALT_SCREEN = 1049 << 5  # pyte's number for a private mode


class Terminal(pyte.Screen):
    """pyte's screen with the alternate screen: entering it keeps the user's
    screen and cursor, leaving it puts them back."""

    def __init__(self, columns, lines, reply):
        super().__init__(columns, lines)
        self._reply = reply
        self._kept = None
        self.alternate = False

    def write_process_input(self, data):
        self._reply(data.encode("utf-8"))

    def set_mode(self, *modes, **kwargs):
        if kwargs.get("private") and 1049 in modes and not self.alternate:
            self._kept = ({y: dict(line) for y, line in self.buffer.items()}, self.cursor.x, self.cursor.y)
            self.alternate = True
            self.erase_in_display(2)
        super().set_mode(*modes, **kwargs)

    def reset_mode(self, *modes, **kwargs):
        if kwargs.get("private") and 1049 in modes and self.alternate:
            lines, x, y = self._kept
            self.buffer.clear()
            for row, line in lines.items():
                self.buffer[row].update(line)
            self.cursor.x, self.cursor.y = x, y
            self.dirty.update(range(self.lines))
            self.alternate = False
        super().reset_mode(*modes, **kwargs)


def terminal_env(**extra):
    """The environment of a program on this terminal: an xterm in UTF-8, and
    no multiplexer around it."""
    env = {k: v for k, v in os.environ.items() if k not in ("TMUX", "STY", "COLORTERM", "ZOT_LIBRARY_DIR")}
    env.update(TERM="xterm-256color", LC_ALL="C.UTF-8", LANG="C.UTF-8")
    env.update(extra)
    return env


def _take_terminal():
    """In the child, after its setsid: the pty becomes its controlling
    terminal, and the program starts as from a login shell, whatever this
    process was given: every signal at its default and none blocked (a shell
    ignores SIGINT and SIGQUIT for what it runs in the background)."""
    fcntl.ioctl(0, termios.TIOCSCTTY, 0)
    for sig in signal.valid_signals():
        if sig not in (signal.SIGKILL, signal.SIGSTOP):
            signal.signal(sig, signal.SIG_DFL)
    signal.pthread_sigmask(signal.SIG_SETMASK, [])


class Session:
    """argv running on the pty; everything it wrote there is in `output`.
    With stdout_pipe its standard output is a pipe instead (proc.stdout),
    the pty still its terminal; its standard error is a pipe (stderr_text)
    unless stderr_pipe is false."""

    def __init__(self, argv, env=None, columns=80, lines=25, stdout_pipe=False, stderr_pipe=True):
        self.master, self.slave = os.openpty()
        fcntl.ioctl(self.slave, termios.TIOCSWINSZ, struct.pack("HHHH", lines, columns, 0, 0))
        self.modes_at_start = termios.tcgetattr(self.slave)
        self.screen = Terminal(columns, lines, self.send)
        self.stream = pyte.ByteStream(self.screen)
        self.output = bytearray()
        self.proc = subprocess.Popen(
            argv, stdin=self.slave, stdout=subprocess.PIPE if stdout_pipe else self.slave,
            stderr=subprocess.PIPE if stderr_pipe else self.slave,
            env=env if env is not None else terminal_env(),
            start_new_session=True, preexec_fn=_take_terminal)

    def close(self):
        if self.proc.poll() is None:
            self.proc.kill()
            self.proc.wait()
        for pipe in (self.proc.stdout, self.proc.stderr):
            if pipe:
                pipe.close()
        os.close(self.master)
        os.close(self.slave)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    def send(self, data):
        """Types data (str as UTF-8, or bytes) at the terminal."""
        os.write(self.master, data.encode("utf-8") if isinstance(data, str) else data)

    def pump(self, seconds):
        """Reads what comes within seconds into the screen."""
        ready, _, _ = select.select([self.master], [], [], seconds)
        if ready:
            try:
                data = os.read(self.master, 65536)
            except OSError:  # the program is gone and its side closed
                return
            self.output += data
            self.stream.feed(data)

    def text(self, row, col, length):
        """What the screen shows at row, col (both from 1), length cells."""
        return self.screen.display[row - 1][col - 1:col - 1 + length]

    def wait_for(self, test, patience=PATIENCE):
        """Whether test() came true (output read meanwhile) within patience."""
        deadline = time.monotonic() + patience
        while not test():
            if time.monotonic() > deadline:
                return False
            self.pump(0.05)
        return True

    def comes_up(self, row, col, text, patience=PATIENCE):
        return self.wait_for(lambda: self.text(row, col, len(text)) == text, patience)

    def wait_exit(self, patience=PATIENCE):
        """The exit status, once the program has ended and its last output
        is read; None when it is still running after patience."""
        if not self.wait_for(lambda: self.proc.poll() is not None, patience):
            return None
        self.pump(0.2)
        while select.select([self.master], [], [], 0)[0]:
            before = len(self.output)
            self.pump(0)
            if len(self.output) == before:
                break
        return self.proc.returncode

    def stderr_text(self):
        """What the program wrote on stderr, once it has ended (reading it
        sooner would wait for its end)."""
        if self.proc.poll() is None:
            return "(the program is still running)"
        if not self.proc.stderr:
            return "(on the terminal)"
        return self.proc.stderr.read().decode("utf-8", "replace")

    def describe(self):
        """The screen, for a failure's message."""
        return "\n".join(self.screen.display)
