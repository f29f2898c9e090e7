"""TERMINALS.md from the emulators' results, and the README's pictures."""
import datetime
import os
import shutil
import subprocess

import emulators
import pictures
import runs
import tour

COLOUR_NAMES = ['black', 'blue', 'green', 'cyan', 'red', 'magenta', 'brown', 'light grey', 'dark grey',
                'light blue', 'light green', 'light cyan', 'light red', 'light magenta', 'yellow', 'white']

HEADING = """# The tour in real terminal emulators

Made by `bash scripts/terminals.sh` on {date}; do not edit by hand.
Each emulator ran under Xvfb as a user starts it: a fresh HOME, the few
variables a desktop session gives (none for colours), DejaVu Sans Mono 12 and
80×25 cells. The tour therefore chose its colours, and whether to set the
emulator's palette, from what the emulator itself told it (its `TERM` and
`COLORTERM`, its answers), as it would for that user. "ok" means the emulator's picture of that screen equals, pixel for
pixel, the same screen printed in the same emulator, in the colours the tour
chose, by a plain cell-by-cell printer (see scripts/terminals/); otherwise the
rows and columns that differ. The screens: the title with the name prompt,
the name typed and edited, the greeting, the menu with the bar moved, the
"fill()" tutorial page (opened by a click on its menu item, two below the
bar), the end of the fill demonstration, the window pile under the blinking
help line, the closing message, and the terminal after the tour ended
(compared with the same terminal before it started). The charts are a colour
chart drawn by the renderer in 24-bit colour and in the 16 colours, each
checked the same way. Keys: the typed, edited and moved screens and the
clicked page came out right. First picture: from starting the emulator to its
first picture. Before comparing, each run checks that two single changed
cells show in the comparison, each as about one cell, and takes the cell grid
from them to name the rows and columns of a difference. A difference's
picture is kept as build/terminals/EMULATOR/tour/SCREEN.diff.png.
"""

COLOURS = """
## What each shows

The environment the emulator gave the tour, the colours the tour drew in
there, and the 16 PC colours as the chart showed them in each mode, after
the palette the tour sent where it sent one (the PC's, put back when it ends):
"exact" where every one is the PC's RGB, otherwise those that are not (as
the RGB shown). A larger window: the title screen in a window of {cols}×{rows}
cells, where the 80×25 picture stood (found by its pixels) and the colour of
the rest of the window.
"""


def row(cells):
    """A line of a Markdown table."""
    return '| ' + ' | '.join(cells) + ' |'


def failed_screens(result):
    """The screens (and charts, as "chart") that did not come out right."""
    return {s for s, r in list(result['screens'].items()) + [('chart', r) for r in result['charts'].values()]
            if r != 'ok'}


def passed(name, result):
    """Whether every screen of the tour and every chart the emulator shows came out right."""
    return ('failed' not in result and all(result['screens'].get(s) == 'ok' for s in tour.SCREENS)
            and 'self-check' not in result['screens']
            and all(result['charts'].get(str(m)) == 'ok' for m in emulators.BY_NAME[name].modes))


def notes(name, result):
    """What went wrong, what the tour learnt, and what is known of the
    emulator's limits, said where they show."""
    failing = failed_screens(result)
    said = ([result['failed']] if 'failed' in result else []) + result['notes']
    said += [text for text, when in emulators.BY_NAME[name].limits
             if not when or (when == '*' and failing) or when in failing]
    return '; '.join(dict.fromkeys(n for n in said if n))


def keys(result):
    """Whether the keys and the click did what they should: the screens they lead to came out
    right."""
    return 'ok' if all(result['screens'].get(s) == 'ok' for s in ('name', 'menu', 'page')) else 'see name, menu, page'


def colours(name, result, mode):
    """The PC colours a mode shows other than the PC's RGB, by name; in 16
    colours, after the palette the tour sent where it sent one."""
    if mode not in emulators.BY_NAME[name].modes:
        return 'not drawn'
    wrong = result['colours'].get(str(mode))
    if wrong is None:
        return 'not sampled'
    said = [f'{COLOUR_NAMES[int(n)]} as ' + ' or '.join('#%02X%02X%02X' % tuple(rgb) for rgb in shown)
            for n, shown in sorted(wrong.items(), key=lambda kv: int(kv[0]))]
    palette = "after the tour's palette (OSC 4): " if mode == 16 and result.get('palette') else ''
    return palette + (', '.join(said) or 'exact')


def environment(result):
    """The TERM and COLORTERM the emulator gave the tour."""
    env = result.get('env')
    if not env:
        return '-'
    colorterm = env.get('COLORTERM', '(unset)')
    return f"TERM={env.get('TERM', '')}, " + ('COLORTERM unset' if colorterm == '(unset)' else f'COLORTERM={colorterm}')


def mode(result):
    """The colours the tour drew in, where it ran."""
    return {24: '24-bit', 16: '16 colours'}.get(result.get('mode'), '-') if result.get('env') else '-'


def table(names, results):
    """The whole of TERMINALS.md."""
    screens = tour.SCREENS + ['chart 24-bit', 'chart 16']
    today = datetime.datetime.now(datetime.timezone.utc).date().isoformat()
    lines = [HEADING.format(date=today), '## The screens', '',
             row(['Emulator', 'colours'] + screens + ['keys', 'first picture', 'notes']),
             row(['---'] * (len(screens) + 5))]
    for name in names:
        r = results[name]
        cells = [r['screens'].get(s, 'missing') for s in tour.SCREENS]
        cells += [r['charts'].get(str(m), 'missing' if m in emulators.BY_NAME[name].modes else 'not drawn')
                  for m in (24, 16)]
        first = f"{r['first_picture']} s" if 'first_picture' in r else '-'
        lines.append(row([r['version'], mode(r)] + cells + [keys(r), first, notes(name, r)]))
    cols, rows = runs.LARGER
    lines += [COLOURS.format(cols=cols, rows=rows),
              row(['Emulator', 'environment', 'the tour drew in', '24-bit colours', '16 colours', 'a larger window']),
              row(['---'] * 6)]
    for name in names:
        r = results[name]
        lines.append(row([r['version'], environment(r), mode(r), colours(name, r, 24), colours(name, r, 16),
                          r.get('larger', '-')]))
    return '\n'.join(lines) + '\n'


def brightest(paths):
    """The picture showing the most of the blinking help line (the bottom 8%):
    the README's picture has its text on."""
    def light(path):
        """How much light the bottom of the picture gives."""
        p = pictures.load(path)
        return sum(p.pixels[3 * p.width * (p.height * 92 // 100):])
    return max(paths, key=light)


def make_gif(frames, gif):
    """The animation from its frames: 40 ms each (a little slower than the
    tour draws them, for the eye to follow), the first and last held a while."""
    if len(frames) < 3:
        return False
    argv = ['convert', '-delay', '80', frames[0], '-delay', '4'] + frames[1:-1]
    argv += ['-delay', '200', frames[-1], '-loop', '0', '-layers', 'Optimize', gif]
    return subprocess.run(argv, capture_output=True).returncode == 0


def copy_pictures(out, result):
    """The README's pictures, from its emulator's tour, where that drew in the
    PC's own colours (otherwise the ones there stay, and this says so); and
    its title in the larger window, as it came."""
    os.makedirs('docs/pictures', exist_ok=True)
    larger = os.path.join(out, emulators.README_EMULATOR, 'larger/title.png')
    if os.path.exists(larger):
        shutil.copy(larger, 'docs/pictures/larger.png')
    if result.get('mode') != 24:
        return f"the README's pictures kept: {emulators.README_EMULATOR}'s tour drew in 16 colours"
    folder = os.path.join(out, emulators.README_EMULATOR, 'tour')
    for s in ('title', 'menu', 'fill'):
        shutil.copy(os.path.join(folder, s + '.png'), f'docs/pictures/{s}.png')
    shutil.copy(brightest(pictures.series(os.path.join(folder, 'storm'))), 'docs/pictures/storm.png')
    # The animation only while it stays small.
    if os.path.exists('docs/pictures/zoom.gif'):
        os.remove('docs/pictures/zoom.gif')
    frames = sorted(os.path.join(folder, 'zoom', f) for f in os.listdir(os.path.join(folder, 'zoom'))) \
        if os.path.isdir(os.path.join(folder, 'zoom')) else []
    gif = os.path.join(folder, 'zoom.gif')
    if make_gif(frames, gif) and os.path.getsize(gif) < 300000:
        shutil.copy(gif, 'docs/pictures/zoom.gif')
    return "the README's pictures made anew"
