"""Pictures of a window and their comparison, pixel by pixel.

ImageMagick only turns pictures into plain pixels; the comparing is done
here."""
import hashlib
import os
import subprocess
import time

# How far a pixel's colour may be from the reference's (the distance in RGB)
# and still count as the same: 3% of the range, about 8 of 255 a channel, for
# the faint edge a glyph's antialiasing bleeds into its neighbour, which
# konsole draws a shade differently from run to run (#0303AB for #0000AA).
# Any two colours of the PC palette differ by 85 of 255 in some channel, so a
# cell in a wrong colour or a wrong glyph's strokes still differ, in every
# pixel they cover.
FUZZ_SQUARED = (0.03 * 255) ** 2

PC_RGB = [(0, 0, 0), (0, 0, 170), (0, 170, 0), (0, 170, 170), (170, 0, 0), (170, 0, 170), (170, 85, 0),
          (170, 170, 170), (85, 85, 85), (85, 85, 255), (85, 255, 85), (85, 255, 255), (255, 85, 85),
          (255, 85, 255), (255, 255, 85), (255, 255, 255)]


class Picture:
    """A picture's pixels, three bytes each, row by row."""

    def __init__(self, width, height, pixels):
        self.width, self.height, self.pixels = width, height, pixels

    def rgb(self, x, y):
        """The colour of one pixel."""
        at = 3 * (y * self.width + x)
        return tuple(self.pixels[at:at + 3])

    def row(self, y, x=0, width=None):
        """The bytes of part of a row, for comparing whole runs of pixels at once."""
        width = self.width - x if width is None else width
        at = 3 * (y * self.width + x)
        return self.pixels[at:at + 3 * width]


def from_ppm(ppm):
    """The picture in a binary PPM: "P6", width, height, 255, each followed
    by one white space byte, with comments ("#" to the end of the line)
    between them, then the pixels."""
    fields, at = [], 0
    while len(fields) < 4:
        if ppm[at:at + 1] == b'#':
            at = ppm.index(b'\n', at) + 1
            continue
        end = at
        while not ppm[end:end + 1].isspace():
            end += 1
        if end > at:
            fields.append(ppm[at:end])
        at = end + 1
    return Picture(int(fields[1]), int(fields[2]), ppm[at:])


def load(path):
    """A picture file's pixels, by way of ImageMagick."""
    return from_ppm(subprocess.run(['convert', path, '-depth', '8', 'ppm:-'], capture_output=True, check=True).stdout)


def differences(a, b, box=None, offset=(0, 0)):
    """The pixels (x, y) of box (x, y, w, h; all of a by default) in which a
    and b differ by more than the fuzz; b's box lies offset from a's."""
    x0, y0, w, h = box or (0, 0, a.width, a.height)
    dx, dy = offset
    for y in range(y0, y0 + h):
        ra, rb = a.row(y, x0, w), b.row(y + dy, x0 + dx, w)
        if ra == rb:
            continue
        for i in range(0, 3 * w, 3):
            if ra[i:i + 3] != rb[i:i + 3]:
                d = sum((ra[i + k] - rb[i + k]) ** 2 for k in range(3))
                if d > FUZZ_SQUARED:
                    yield x0 + i // 3, y


def bounding_box(points):
    """W H X Y of the points, or None."""
    xs, ys = [], []
    for x, y in points:
        xs.append(x)
        ys.append(y)
    if not xs:
        return None
    return max(xs) - min(xs) + 1, max(ys) - min(ys) + 1, min(xs), min(ys)


def only_seams(points, grid):
    """Whether every differing pixel lies within a pixel and a half of the
    edge between two rows of cells (the grid found need not fall on whole
    pixels), fewer in any cell than the cell is wide. Where two glyphs of a
    run meet, st draws the faint seam of a full block a pixel to one side or
    the other, by where its drawing of the row was split (row 13, column 63
    of the chart, one run in three). A wrong colour or a wrong glyph differs
    inside the cell, and is still seen."""
    if not grid:
        return False
    left, top, cw, ch = grid
    per_cell = {}
    for x, y in points:
        row = int((y - top) // ch)
        line = y - (top + row * ch)
        if 1.5 <= line <= ch - 1.5:
            return False
        cell = (row, int((x - left) // cw))
        per_cell[cell] = per_cell.get(cell, 0) + 1
        if per_cell[cell] >= cw:
            return False
    return True


def cells_named(box, grid):
    """The rows and columns a box of pixels (W H X Y) spans."""
    w, h, x, y = box
    left, top, cw, ch = grid
    c1, c2 = int((x - left) // cw) + 1, int((x + w - 1 - left) // cw) + 1
    r1, r2 = int((y - top) // ch) + 1, int((y + h - 1 - top) // ch) + 1
    rows = f'row {r1}' if r1 == r2 else f'rows {r1}-{r2}'
    cols = f'column {c1}' if c1 == c2 else f'columns {c1}-{c2}'
    return f'{rows}, {cols}'


def compare(shown, reference, grid):
    """None where the pictures agree (seams aside), otherwise where they differ;
    grid (left, top, cell width, cell height) names the cells, or the window
    is split evenly."""
    return compare_pictures(load(shown), load(reference), grid)


def compare_pictures(a, b, grid):
    """compare, of pictures already read."""
    if (a.width, a.height) != (b.width, b.height):
        return f'the window is {a.width}x{a.height} pixels, the reference {b.width}x{b.height}'
    points = list(differences(a, b))
    if not points or only_seams(points, grid):
        return None
    return cells_named(bounding_box(points), grid or (0, 0, a.width / 80, a.height / 25))


def locate(shown, reference, grid, places):
    """The first of places (name: offset in cells, column and row) at which
    the reference's 80x25 cells stand in the picture shown, or None."""
    left, top, cw, ch = grid
    x0, y0 = round(left), round(top)
    box = (x0, y0, min(round(80 * cw), reference.width - x0), min(round(25 * ch), reference.height - y0))
    for name, (col, row) in places.items():
        dx, dy = round(col * cw), round(row * ch)
        if box[0] + box[2] + dx > shown.width or box[1] + box[3] + dy > shown.height:
            continue
        points = list(differences(reference, shown, box, (dx, dy)))
        if not points or only_seams(points, grid):
            return name
    return None


def calibrate(titles, probe1, probe2):
    """The cell grid (left, top, cell width, cell height) from two pictures of
    the title screen, each with one cell changed (row 3 column 5, row 22
    column 70), or the boxes (W H X Y) that showed instead, to report: each
    change must show as no more than one and a half cells. Where the cursor
    blinks the title is a series, and each change is taken against the
    picture of the title it differs least from."""
    return calibrate_pictures([load(t) for t in titles], load(probe1), load(probe2))


def least_change(bases, probe):
    """The box of the smallest difference from any of the bases; None where
    the probe equals one of them."""
    boxes = [bounding_box(differences(base, probe)) for base in bases]
    return None if None in boxes else min(boxes, key=lambda b: b[0] * b[1])


def calibrate_pictures(bases, probe1, probe2):
    """calibrate, of pictures already read."""
    b1, b2 = (least_change(bases, p) for p in (probe1, probe2))
    if not b1 or not b2:
        return None, (b1, b2)
    # By the boxes' centres: a glyph's antialiasing may spill a pixel or two
    # into a neighbouring cell, on one side more than the other, and how far
    # depends on the font's rendering, which differs from machine to machine.
    x1, y1 = b1[2] + b1[0] / 2, b1[3] + b1[1] / 2
    x2, y2 = b2[2] + b2[0] / 2, b2[3] + b2[1] / 2
    cw, ch = (x2 - x1) / 65, (y2 - y1) / 19
    if cw <= 0 or ch <= 0 or max(b1[0], b2[0]) > 1.5 * cw or max(b1[1], b2[1]) > 1.5 * ch:
        return None, (b1, b2)
    return (x1 - 4.5 * cw, y1 - 2.5 * ch, cw, ch), (b1, b2)


def xwd(display, win, path):
    """The window's picture as it stands, in X's own dump format."""
    if os.path.exists(path):
        os.remove(path)
    return display.run('xwd', '-nobdrs', '-id', win, '-out', path) is not None and os.path.exists(path)


def to_png(source, png):
    """An X dump as PNG, the dump removed."""
    ok = subprocess.run(['convert', source, png], capture_output=True).returncode == 0
    os.remove(source)
    return ok


def shot(display, win, png):
    """The window as it shows after a full repaint: unmapped and mapped again
    so that it repaints whole, and taken once two pictures a quarter of a
    second apart are the same (on a busy machine an emulator may take seconds
    over it, and a picture taken halfway has half the old screen). A blinking
    screen may never hold still; after about 8 s its last picture is taken."""
    display.run('xdotool', 'windowunmap', '--sync', win)
    display.run('xdotool', 'windowmap', '--sync', win)
    display.run('xdotool', 'windowfocus', '--sync', win, timeout=5)
    time.sleep(0.7)
    raw, last = png + '.xwd', None
    for _ in range(30):
        if not xwd(display, win, raw):
            return False
        with open(raw, 'rb') as f:
            now = hashlib.md5(f.read()).hexdigest()
        if now == last:
            break
        last = now
        time.sleep(0.25)
    return to_png(raw, png)


BLINK_SHOTS = 6


def shot_series(display, win, base):
    """A blinking screen: one repaint, then pictures every 0.2 s for a bit over
    a second, so that both phases of the blink are caught: BASE.png,
    BASE.2.png ..."""
    shot(display, win, base + '.png')
    for i in range(2, BLINK_SHOTS + 1):
        time.sleep(0.2)
        if xwd(display, win, base + '.xwd'):
            to_png(base + '.xwd', f'{base}.{i}.png')


def series(base):
    """The pictures of a blinking series that were taken."""
    return [p for p in [base + '.png'] + [f'{base}.{i}.png' for i in range(2, BLINK_SHOTS + 1)] if os.path.exists(p)]


def cells_differing(a, b, grid):
    """The cells (row, column from 0) in which two pictures differ, seams
    aside; every cell where their sizes differ."""
    if (a.width, a.height) != (b.width, b.height):
        return {'all'}
    points = list(differences(a, b))
    if not points or only_seams(points, grid):
        return set()
    left, top, cw, ch = grid or (0, 0, a.width / 80, a.height / 25)
    return {(int((y - top) // ch), int((x - left) // cw)) for x, y in points}


def compare_series(shown, reference, grid):
    """A blinking screen passes when every cell of every picture of the
    emulator's series shows as that cell does in some picture of the
    reference's: the help line and the cursor each blink in their own time.
    Otherwise where the first picture that fails differs from the
    reference's first."""
    return series_agree([load(p) for p in series(shown)], [load(p) for p in series(reference)], grid)


def series_agree(shown, references, grid):
    """compare_series, of pictures already read."""
    for picture in shown:
        if set.intersection(*(cells_differing(picture, r, grid) for r in references)):
            return compare_pictures(picture, references[0], grid)
    return None


def sample_chart(png):
    """The colours of the chart (colour_chart) that are not the PC's: the
    middle of each colour's block, in the upper half (blank cells for 0-7)
    and the lower (full blocks), as {PC colour number: [RGB shown]}."""
    p, wrong = load(png), {}
    for n in range(16):
        x = (10 * n + 5) * p.width // 160
        for y in (13 * p.height // 50, 37 * p.height // 50):
            rgb = p.rgb(x, y)
            if rgb != PC_RGB[n] and rgb not in wrong.setdefault(n, []):
                wrong[n].append(rgb)
    return {n: v for n, v in wrong.items() if v}
