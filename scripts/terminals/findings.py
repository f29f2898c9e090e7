"""What the bytes the tour sent say about what it learnt from the emulator.

The start-up probe's questions come before the first frame (the first
synchronized update, CSI ? 2026 h); what follows it is what the tour chose."""
import os
import re

FRAME = b'\x1b[?2026h'
RGB_SGR = re.compile(rb'\x1b\[[0-9;:]*[34]8[;:]2[;:]')
# A palette entry set (not asked for) and a cursor shape set.
PALETTE_SET = re.compile(rb'\x1b\]4;[^\x07\x1b?]*(?:\x07|\x1b\\)')
CURSOR_SHAPE = re.compile(rb'\x1b\[[0-6] q')
PALETTE_RESET = b'\x1b]104'


def read(log):
    """The whole log: it holds one run of the tour, a few hundred kilobytes."""
    with open(log, 'rb') as f:
        return f.read()


def after_probe(log):
    """The bytes from the first frame on (none if no frame was sent)."""
    data = read(log)
    at = data.find(FRAME)
    return data[at:] if at >= 0 else b''


def mode_used(log):
    """24 where the tour drew with any 24-bit colour, otherwise 16."""
    return 24 if RGB_SGR.search(after_probe(log)) else 16


def settings(log):
    """What the tour set in the emulator beyond its pictures, to be set again
    for the references: the palette entries (OSC 4) set before the palette
    was put back, and the first cursor shape (DECSCUSR)."""
    data = read(log)
    end = data.find(PALETTE_RESET)
    shape = CURSOR_SHAPE.search(data)
    return b''.join(PALETTE_SET.findall(data[:end if end >= 0 else len(data)])) + (shape.group() if shape else b'')


def cursor_blinks(log):
    """Whether the first cursor shape the tour set blinks (0 and the odd
    shapes): then every screen blinks, in the cursor's cell."""
    shape = CURSOR_SHAPE.search(read(log)) if os.path.exists(log) else None
    return bool(shape) and shape.group()[2] in b'0135'


def probe_findings(log):
    """Whether the tour sent REP, and for which glyphs (where it repeats
    non-ASCII glyphs too, the pictures prove the emulator repeats them
    right), and whether it paced its pictures by the emulator's status
    answers or its cursor position reports."""
    data = after_probe(log)
    if not data:
        return []
    if re.search(rb'[\x80-\xbf]\x1b\[[0-9]+b', data):
        rep = 'REP sent for non-ASCII glyphs too'
    elif re.search(rb'[\x20-\x7e]\x1b\[[0-9]+b', data):
        rep = 'REP sent for ASCII only'
    else:
        rep = 'no REP sent'
    # A status request after the first picture: the emulator answered the
    # probe's. Otherwise a cursor position request straight after a picture's
    # end (the way out's own cursor questions come after a move).
    if b'\x1b[5n' in data:
        pace = 'pictures paced by its status answers'
    elif b'\x1b[?2026l\x1b[6n' in data:
        pace = 'no status answers: pictures paced by its cursor position reports'
    else:
        pace = 'no status answers: pictures not paced by them'
    notes = [rep, pace]
    if PALETTE_SET.search(data):
        notes.append("the tour set the emulator's palette (OSC 4)")
    return notes
