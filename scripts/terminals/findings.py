"""What the bytes the tour sent say about what it learnt from the emulator."""
import os
import re

# The start-up probe's last question (a UTF-8 pound sign on row 4, and where
# the cursor went), which the console asks after all the others: what
# follows is what the tour chose.
PROBE_END = b'\x1b[4;1H\xc2\xa3\x1b[6n'
FRAME = b'\x1b[?2026h'
# The way out's two last questions, whose answers say nothing is still to come.
LAST_QUESTIONS = b'\x1b[2;1H\x1b[6n\x1b[3;1H\x1b[6n'
# A 24-bit colour drawn with: not the probe's, set only to be read back.
RGB_SGR = re.compile(rb'\x1b\[[0-9;:]*[34]8[;:]2[;:][0-9;:]*m(?!\x1bP\$qm)')
# A palette entry set (not asked for) and a cursor shape set.
PALETTE_SET = re.compile(rb'\x1b\]4;[^\x07\x1b?]*(?:\x07|\x1b\\)')
CURSOR_SHAPE = re.compile(rb'\x1b\[[0-6] q')
PALETTE_RESET = b'\x1b]104'


def read(log):
    """The whole log: it holds one run of the tour, a few hundred kilobytes."""
    with open(log, 'rb') as f:
        return f.read()


def after_probe(log):
    """The bytes after the probe: after its last question, or where that is
    not found, from the first synchronized update on, or else all of them."""
    data = read(log)
    at = data.find(PROBE_END)
    if at >= 0:
        return data[at + len(PROBE_END):]
    return data[max(data.find(FRAME), 0):]


def mode_used(log):
    """24 where the tour drew with any 24-bit colour, otherwise 16."""
    return 24 if RGB_SGR.search(after_probe(log)) else 16


def palette(log):
    """The palette entries (OSC 4) the tour set before it put the palette
    back: its 16 colours, to be set again for the chart and the references."""
    data = read(log)
    end = data.find(PALETTE_RESET)
    return b''.join(PALETTE_SET.findall(data[:end if end >= 0 else len(data)]))


def settings(log):
    """What the tour set in the emulator beyond its pictures, to be set again
    for the references: its palette and its first cursor shape (DECSCUSR)."""
    shape = CURSOR_SHAPE.search(read(log))
    return palette(log) + (shape.group() if shape else b'')


def cursor_blinks(log):
    """Whether the first cursor shape the tour set blinks (0 and the odd
    shapes): then every screen blinks, in the cursor's cell."""
    shape = CURSOR_SHAPE.search(read(log)) if os.path.exists(log) else None
    return bool(shape) and shape.group()[2] in b'0135'


def probe_findings(log):
    """Whether the tour sent REP, and for which glyphs (where it repeats
    non-ASCII glyphs too, the pictures prove the emulator repeats them
    right), whether it framed its pictures as synchronized updates, and
    whether it paced them by the emulator's status answers or its cursor
    position reports."""
    data = after_probe(log)
    if not data:
        return []
    if re.search(rb'[\x80-\xbf]\x1b\[[0-9]+b', data):
        rep = 'REP sent for non-ASCII glyphs too'
    elif re.search(rb'[\x20-\x7e]\x1b\[[0-9]+b', data):
        rep = 'REP sent for ASCII only'
    else:
        rep = 'no REP sent'
    sync = 'synchronized updates' if FRAME in data else 'no synchronized updates'
    # The way out's own cursor questions aside.
    data = data.replace(LAST_QUESTIONS, b'')
    if b'\x1b[5n' in data:
        pace = 'pictures paced by its status answers'
    elif b'\x1b[6n' in data:
        pace = 'no status answers: pictures paced by its cursor position reports'
    else:
        pace = 'no status answers: pictures not paced by them'
    notes = [rep, sync, pace]
    if PALETTE_SET.search(data):
        notes.append("the tour set the emulator's palette (OSC 4)")
    return notes
