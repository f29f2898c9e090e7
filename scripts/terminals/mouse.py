"""A click on a cell of the tour, at the pixel the emulator itself reports as
that cell: right clicks (which the menu passes over) until the cell it
reports is the one wanted, then the left button there."""
import os
import re
import time

import xsession

# A press's report: the SGR form (ESC [ < button ; col ; row M) or the X10
# one (ESC [ M, then 32 plus button, column and row).
SGR_PRESS = re.compile(rb'\x1b\[<2;(\d+);(\d+)M')
X10_PRESS = re.compile(rb'\x1b\[M"(.)(.)', re.S)


def reported_cell(input_log, start):
    """(row, col) of the last right-button press the emulator reported after
    byte start of what it sent the program, or None."""
    with open(input_log, 'rb') as f:
        f.seek(start)
        data = f.read()
    found = [(m.start(), int(m.group(2)), int(m.group(1))) for m in SGR_PRESS.finditer(data)]
    found += [(m.start(), m.group(2)[0] - 32, m.group(1)[0] - 32) for m in X10_PRESS.finditer(data)]
    return max(found)[1:] if found else None


def cell_pixel(display, win, input_log, row, col):
    """The pixel (x, y) of the cell: first where an even grid of 80x25 cells
    over the window puts it, then moved by whole cells until a right click
    there is reported on the cell itself. None when the emulator reports
    nothing, or no such pixel is found in a few tries."""
    w, h = xsession.window_area(display, win)
    x, y = (2 * col - 1) * w // 160, (2 * row - 1) * h // 50
    for _ in range(4):
        start = os.path.getsize(input_log)
        xsession.click_pixel(display, win, x, y, 3)
        got = []
        if not xsession.wait_for(lambda: got.append(reported_cell(input_log, start)) or got[-1], 2):
            return None
        r, c = got[-1]
        if (r, c) == (row, col):
            # tmux takes a press of another button soon after one as no press
            # at all (its double-click detection): let that pass.
            time.sleep(0.5)
            return x, y
        x, y = x + (col - c) * w // 80, y + (row - r) * h // 25
    return None


def click_cell(display, win, input_log, cell, notes):
    """The left button on cell "ROW:COL", once its pixel is found; a note
    where the emulator never said where the pointer was."""
    row, col = (int(n) for n in cell.split(':'))
    at = cell_pixel(display, win, input_log, row, col)
    if at:
        xsession.click_pixel(display, win, at[0], at[1], 1)
    else:
        notes.append(f'no click on row {row}, column {col}: the emulator reported no mouse there')
    return at
