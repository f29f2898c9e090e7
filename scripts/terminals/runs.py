"""Everything one emulator is put through, with its results in result.json.

The tour runs once, as a user starts it, in whatever colours it chooses
there. The reference for each picture is the same emulator showing the same
screen printed by screen_print, one cell at a time with its full SGR, in the
colours the tour chose, which shares no code with the renderer under test.
The colour chart (drawn by the renderer) is shown and checked in both colour
modes, and sampled for the colours each shows. Last, the tour's title in a
window larger than 80x25, to show where the picture stands there."""
import json
import os
import shlex
import shutil
import subprocess
import time

import emulators
import findings
import pictures
import tour
import xsession

LARGER = (100, 32)


def version(emu):
    """The packages' versions, as "tmux 3.3a-3 in xterm 379-1" for a multiplexer."""
    def of(package):
        """One package and its version."""
        try:
            v = subprocess.run(['dpkg-query', '-W', '-f=${Version}', package], capture_output=True, text=True).stdout
        except FileNotFoundError:  # no Debian packages to ask
            v = ''
        return f'{package} {v}'.strip()
    return ' in '.join(of(p) for p in reversed(emu.packages))


def script(path, lines):
    """A shell script of the lines given, made executable."""
    with open(path, 'w') as f:
        f.write('#!/bin/sh\n' + '\n'.join(lines) + '\n')
    os.chmod(path, 0o755)
    return path


def show_dumps(emu, display, folder, mode, dumps, prelude=b'', series=()):
    """Shows each dump with screen_print in the emulator and takes its
    picture beside it (DUMP.png), a blinking series for those named."""
    with open(os.path.join(folder, 'prelude'), 'wb') as f:
        f.write(prelude)
    # On the alternate screen first, as the tour sets them there: an emulator
    # may keep a cursor shape for each screen (kitty does).
    run = script(os.path.join(folder, 'print.sh'),
                 [r"printf '\033[?1049h'", 'cat ' + shlex.quote(os.path.join(folder, 'prelude')),
                  'exec ' + shlex.join([tour.tool('screen_print'), str(mode)] + dumps)])
    emulator = xsession.Running(emu, display, run, os.path.join(folder, 'home-print'))
    win = xsession.find_window(display)
    for dump in dumps if win else []:
        if not xsession.wait_for_file(dump + '.shown', 20):
            break
        if os.path.basename(dump)[:-4] in series:
            pictures.shot_series(display, win, dump[:-4])
        else:
            pictures.shot(display, win, dump[:-4] + '.png')
        open(dump + '.next', 'w').close()
    emulator.finish()


def chart(emu, display, folder, mode, palette):
    """The colour chart drawn by the renderer in one mode (MODE.png), and the
    same screen from the reference printer (ref/MODE.png), each after the
    palette the tour sent: the colours the tour gets there."""
    dump = os.path.join(folder, f'ref/{mode}.scr')
    with open(os.path.join(folder, 'palette'), 'wb') as f:
        f.write(palette)
    run = script(os.path.join(folder, f'chart{mode}.sh'),
                 [r"printf '\033[?1049h'", 'cat ' + shlex.quote(os.path.join(folder, 'palette')),
                  'exec ' + shlex.join([tour.tool('colour_chart'), str(mode), dump])])
    emulator = xsession.Running(emu, display, run, os.path.join(folder, f'home-{mode}'))
    win = xsession.find_window(display)
    if win and xsession.wait_for_file(dump, 20):
        time.sleep(1)
        pictures.shot(display, win, os.path.join(folder, f'{mode}.png'))
    emulator.finish()
    if os.path.exists(dump):
        show_dumps(emu, display, os.path.join(folder, 'ref'), mode, [dump], palette)


def changed_cell(dump, copy, row, col):
    """A copy of a dump with one cell made a white full block (219,
    attribute 15), which differs from the title screen's cell in every pixel:
    the pictures of two such cells show that a one-cell change is seen, and
    where cells lie."""
    with open(dump, 'rb') as f:
        cells = bytearray(f.read())
    at = ((row - 1) * 80 + col - 1) * 2
    cells[at:at + 2] = b'\xdb\x0f'
    with open(copy, 'wb') as f:
        f.write(cells)


def judge(shown, reference, grid):
    """'ok', 'missing', or where the pictures differ (the difference's picture
    is kept beside the emulator's)."""
    if not os.path.exists(shown + '.png') or not os.path.exists(reference + '.png'):
        return 'missing'
    if len(pictures.series(shown)) > 1 or len(pictures.series(reference)) > 1:
        where = pictures.compare_series(shown, reference, grid)
    else:
        where = pictures.compare(shown + '.png', reference + '.png', grid)
    if where:
        subprocess.run(['compare', '-fuzz', '3%', shown + '.png', reference + '.png', shown + '.diff.png'],
                       capture_output=True)
    return where or 'ok'


def the_tour(emu, display, folder, result, zoom):
    """The tour as a user starts it: the emulator's pictures, the reference
    dumps, what the emulator gave and what the tour chose. The log of what
    was sent, or None."""
    os.makedirs(os.path.join(folder, 'ref'))
    run = tour.Tour(emu, display, folder, zoom)
    if run.start():
        result['first_picture'] = round(run.first_picture, 1)
        run.drive()
    run.emulator.finish()
    result['notes'] += run.notes
    env = tour.read(os.path.join(folder, 'env'))
    if env:
        result['env'] = dict(line.split('=', 1) for line in env.splitlines())
    log = os.path.join(folder, 'tour.log')
    if not os.path.exists(log):
        return None
    result['mode'] = findings.mode_used(log)
    result['notes'] += findings.probe_findings(log)
    return log


def tour_references(emu, display, ref, log, mode):
    """The reference dumps shown in the emulator as the tour had set it up,
    with two of the title with one cell changed, for the self-check."""
    dumps = [os.path.join(ref, f'{s}.scr') for s in tour.SCREENS if os.path.exists(os.path.join(ref, f'{s}.scr'))]
    title = os.path.join(ref, 'title.scr')
    if os.path.exists(title):
        for name, row, col in (('probe1', 3, 5), ('probe2', 22, 70)):
            changed_cell(title, os.path.join(ref, name + '.scr'), row, col)
            dumps.append(os.path.join(ref, name + '.scr'))
    if dumps:
        blinking = tour.SCREENS if log and findings.cursor_blinks(log) else ('storm',)
        show_dumps(emu, display, ref, mode, dumps, findings.settings(log) if log else b'', blinking)


def judge_tour(folder, result):
    """Each screen's result, once the self-check has found the cell grid
    (which it returns, or None)."""
    ref, grid = os.path.join(folder, 'ref'), None
    if os.path.exists(os.path.join(ref, 'title.png')):
        grid, boxes = pictures.calibrate(pictures.series(os.path.join(ref, 'title')),
                                         *(os.path.join(ref, n + '.png') for n in ('probe1', 'probe2')))
        if not grid:
            result['notes'].append('the comparison did not see a single changed cell as one cell '
                                   f'(the changes\' boxes, W H X Y: {boxes})')
            result['screens']['self-check'] = 'failed'
    for s in tour.SCREENS:
        result['screens'][s] = judge(os.path.join(folder, s), os.path.join(ref, s), grid)
    return grid


def larger_window(emu, display, folder, grid, reference):
    """Where the tour's title stands in a larger window: its 80x25 cells
    sought at the top left and in the middle, with the colour of the window's
    last cell, which the picture does not cover in either place."""
    cols, rows = LARGER
    os.makedirs(folder)
    run = tour.Tour(emu, display, folder)
    if run.start(cols, rows):
        run.go()
        run.settle(20)
        run.take('title')
    run.emulator.finish()
    shown = pictures.series(os.path.join(folder, 'title'))
    if not grid or not shown:
        return 'not taken: ' + '; '.join(run.notes or ['no cell grid'])
    places = {'at the top left': (0, 0), 'in the middle': ((cols - 80) // 2, (rows - 25) // 2),
              'in the middle, rounded up': ((cols - 79) // 2, (rows - 24) // 2)}
    # Where the cursor blinks, any picture of the one in any of the other.
    found = (pictures.locate(pictures.load(s), pictures.load(r), grid, places)
             for s in shown for r in pictures.series(reference))
    where = next((w for w in found if w), None)
    said = [f'{cols}x{rows}: ' + (where or 'the picture neither at the top left nor in the middle')]
    picture = pictures.load(shown[0])
    x, y = int(grid[0] + (cols - 0.5) * grid[2]), int(grid[1] + (rows - 0.5) * grid[3])
    if where and x < picture.width and y < picture.height:
        said[0] += ', the rest #' + bytes(picture.rgb(x, y)).hex().upper()
    return '; '.join(said + run.notes)


def run_emulator(name, out, zoom):
    """Puts emulator name through everything; the results in OUT/NAME/result.json."""
    emu = emulators.BY_NAME[name]
    folder = os.path.join(out, name)
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    result = {'version': version(emu), 'notes': [], 'screens': {}, 'charts': {}, 'colours': {}}
    try:
        display = xsession.Display(folder)
    except RuntimeError as e:
        result['failed'] = str(e)
    else:
        try:
            log = the_tour(emu, display, os.path.join(folder, 'tour'), result, zoom)
            tour_references(emu, display, os.path.join(folder, 'tour/ref'), log, result.get('mode', 16))
            grid = judge_tour(os.path.join(folder, 'tour'), result)
            palette = findings.palette(log) if log else b''
            result['palette'] = bool(palette)
            for mode in emu.modes:
                charts = os.path.join(folder, 'chart')
                os.makedirs(os.path.join(charts, 'ref'), exist_ok=True)
                chart(emu, display, charts, mode, palette)
                shown = os.path.join(charts, str(mode))
                result['charts'][str(mode)] = judge(shown, os.path.join(charts, f'ref/{mode}'), grid)
                if os.path.exists(shown + '.png'):
                    result['colours'][str(mode)] = pictures.sample_chart(shown + '.png')
            result['larger'] = larger_window(emu, display, os.path.join(folder, 'larger'), grid,
                                             os.path.join(folder, 'tour/ref/title'))
        finally:
            display.stop()
    with open(os.path.join(folder, 'result.json'), 'w') as f:
        json.dump(result, f, indent=1)
    return result
