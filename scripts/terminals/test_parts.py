"""Checks of the emulator runs' own parts that need no X display: how a
picture is read and compared, where a click was reported, what the tour's
log says, and the command lines the emulator table gives.

    python3 scripts/terminals/test_parts.py"""
import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import emulators  # noqa: E402
import findings  # noqa: E402
import mouse  # noqa: E402
import pictures  # noqa: E402

BLUE, BROWN = (0, 0, 170), (170, 85, 0)
# A window of 80x25 cells of 4x6 pixels behind a border of 2 and 3 pixels.
GRID = (2, 3, 4, 6)


class Canvas:
    def __init__(self, cols=80, rows=25, colour=BLUE):
        left, top, cw, ch = GRID
        self.width, self.height = 2 * left + cols * cw, 2 * top + rows * ch
        self.px = bytearray(bytes(colour) * (self.width * self.height))

    def dot(self, x, y, colour):
        at = 3 * (y * self.width + x)
        self.px[at:at + 3] = bytes(colour)
        return self

    def cell(self, row, col, colour):
        left, top, cw, ch = GRID
        for y in range(top + (row - 1) * ch, top + row * ch):
            for x in range(left + (col - 1) * cw, left + col * cw):
                self.dot(x, y, colour)
        return self

    def picture(self):
        return pictures.Picture(self.width, self.height, bytes(self.px))


class Pictures(unittest.TestCase):
    def test_ppm_with_a_comment(self):
        p = pictures.from_ppm(b'P6\n# xwd: print.sh\n2 1\n255\n' + bytes([1, 2, 3, 4, 5, 6]))
        self.assertEqual((p.width, p.height, p.rgb(1, 0)), (2, 1, (4, 5, 6)))

    def test_fuzz(self):
        # An antialiasing shade passes; a colour a channel's 9 steps off does not.
        for colour, differs in (((0, 0, 175), False), ((0, 0, 179), True), ((5, 5, 175), True)):
            with self.subTest(colour=colour):
                found = list(pictures.differences(Canvas().picture(), Canvas().dot(40, 40, colour).picture()))
                self.assertEqual(found, [(40, 40)] if differs else [])

    def test_a_wrong_cell_is_named(self):
        for row, col in ((1, 1), (7, 33), (25, 80)):
            with self.subTest(row=row, col=col):
                shown = Canvas().cell(row, col, BROWN).picture()
                where = pictures.compare_pictures(shown, Canvas().picture(), GRID)
                self.assertEqual(where, f'row {row}, column {col}')

    def test_seams(self):
        left, top, cw, ch = GRID
        edge, middle = top + 6 * ch, top + 6 * ch + ch // 2
        cases = [([(left + 9, edge)], None),
                 ([(left + 9, edge - 1), (left + 13, edge)], None),
                 ([(left + 9, middle)], 'row 7, column 3'),
                 ([(left + 9, edge + 2)], 'row 7, column 3'),
                 ([(left + 8 + i, edge) for i in range(cw)], 'row 7, column 3')]
        for dots, where in cases:
            with self.subTest(dots=dots):
                shown = Canvas()
                for x, y in dots:
                    shown.dot(x, y, BROWN)
                self.assertEqual(pictures.compare_pictures(shown.picture(), Canvas().picture(), GRID), where)

    def test_pictures_of_other_sizes_differ(self):
        self.assertIn('window is', pictures.compare_pictures(Canvas(81).picture(), Canvas().picture(), GRID))

    def test_calibrate(self):
        base = Canvas().picture()
        probe1, probe2 = Canvas().cell(3, 5, BROWN).picture(), Canvas().cell(22, 70, BROWN).picture()
        self.assertEqual(pictures.calibrate_pictures([base], probe1, probe2)[0], GRID)
        smeared = Canvas().cell(3, 5, BROWN).cell(3, 6, BROWN).picture()
        self.assertIsNone(pictures.calibrate_pictures([base], smeared, probe2)[0])
        self.assertIsNone(pictures.calibrate_pictures([base], base, probe2)[0])
        # A blinking cursor (row 6, column 30): each change against the phase it shares.
        phases = [base, Canvas().cell(6, 30, BROWN).picture()]
        probe2 = Canvas().cell(22, 70, BROWN).cell(6, 30, BROWN).picture()
        self.assertEqual(pictures.calibrate_pictures(phases, probe1, probe2)[0], GRID)
        self.assertIsNone(pictures.calibrate_pictures(phases[:1], probe1, probe2)[0])

    def test_blinking_series(self):
        # The help line (row 24) and the cursor (row 6) blink each in its own time.
        help_on, cursor_on = Canvas().cell(24, 10, BROWN), Canvas().cell(6, 30, BROWN)
        references = [help_on.picture(), cursor_on.picture()]
        both = Canvas().cell(24, 10, BROWN).cell(6, 30, BROWN).picture()
        wrong = Canvas().cell(24, 10, BROWN).cell(12, 40, BROWN).picture()
        self.assertIsNone(pictures.series_agree([both, Canvas().picture()], references, GRID))
        self.assertEqual(pictures.series_agree([both, wrong], references, GRID), 'row 12, column 40')

    def test_locate(self):
        places = {'at the top left': (0, 0), 'in the middle': (10, 3)}
        reference = Canvas().cell(1, 1, BROWN).cell(25, 80, BROWN)
        for (col, row), where in (((0, 0), 'at the top left'), ((10, 3), 'in the middle'), ((5, 1), None)):
            with self.subTest(where=where):
                shown = Canvas(100, 32).cell(1 + row, 1 + col, BROWN).cell(25 + row, 80 + col, BROWN)
                self.assertEqual(pictures.locate(shown.picture(), reference.picture(), GRID, places), where)


def log_file(data):
    f = tempfile.NamedTemporaryFile(delete=False)
    f.write(data)
    f.close()
    return f.name


class Reports(unittest.TestCase):
    def test_reported_cell(self):
        x10 = b'\x1b[M"' + bytes([32 + 35, 32 + 13])
        cases = [(b'\x1b[<2;35;13M', 0, (13, 35)), (x10, 0, (13, 35)),
                 (b'\x1b[<2;1;1M\x1b[<2;35;13m' + x10 + b'\x1b[<2;7;9M', 0, (9, 7)),
                 (b'\x1b[<0;35;13M\x1b[<2;35;13m', 0, None), (b'\x1b[<2;35;13M', 4, None)]
        for data, start, cell in cases:
            with self.subTest(data=data, start=start):
                self.assertEqual(mouse.reported_cell(log_file(data), start), cell)

    def test_mode_used_after_the_probe(self):
        readback = b'\x1b[0;38;2;170;85;0m\x1bP$qm\x1b\\\x1b[0m'
        probe = b'\x1b[5n' + readback + findings.PROBE_END
        for data, mode in ((probe + b'\x1b[0;34;41m', 16), (probe + b'\x1b[48;2;0;0;170m', 24),
                           (probe + b'\x1b[;38:2::0:0:170m', 24), (readback + b'\x1b[0;34;41m', 16),
                           (readback + findings.FRAME + b'\x1b[38;2;0;0;170m', 24)):
            with self.subTest(data=data):
                self.assertEqual(findings.mode_used(log_file(data)), mode)

    def test_pacing(self):
        probe = b'\x1b[5n\x1b[2;1H \x1b[1b\x1b[6n' + findings.PROBE_END
        picture, way_out = b'\x1b[H\x1b[44m \x1b[79b', findings.LAST_QUESTIONS
        for sent, said in ((picture + b'\x1b[5n', 'pictures paced by its status answers'),
                           (picture + b'\x1b[6n', 'no status answers: pictures paced by its cursor position reports'),
                           (picture, 'no status answers: pictures not paced by them')):
            with self.subTest(said=said):
                self.assertIn(said, findings.probe_findings(log_file(probe + sent + way_out)))

    def test_settings_replayed(self):
        data = (b'\x1b]4;1;?\x07\x1b[?2026h\x1b]4;1;rgb:00/00/aa\x1b\\\x1b[3 q..'
                b'\x1b]104\x07\x1b]4;2;rgb:11/11/11\x07\x1b[2 q')
        self.assertEqual(findings.settings(log_file(data)), b'\x1b]4;1;rgb:00/00/aa\x1b\\\x1b[3 q')

    def test_cursor_blinks(self):
        for data, blinks in ((b'', False), (b'\x1b[4 q', False), (b'\x1b[3 q', True), (b'\x1b[0 q', True),
                             (b'\x1b[2 q..\x1b[1 q', False), (b'\x1bP$q q\x1b\\\x1b[6 q', False)):
            with self.subTest(data=data):
                self.assertEqual(findings.cursor_blinks(log_file(data)), blinks)

    def test_rep(self):
        for glyph, said in ((b'\xe2\x96\x91', 'REP sent for non-ASCII glyphs too'), (b' ', 'REP sent for ASCII only')):
            with self.subTest(said=said):
                self.assertIn(said, findings.probe_findings(log_file(b'\x1b[?2026h' + glyph + b'\x1b[12b')))


class Table(unittest.TestCase):
    def test_every_entry_runs_a_script_at_a_size(self):
        for emu in emulators.TABLE:
            with self.subTest(emu=emu.name):
                argv = emulators.command_line(emu, '/run/it.sh', '/home', 100, 32)
                self.assertTrue(emu.packages)
                self.assertIn('/run/it.sh', argv)
                self.assertTrue(any('100' in w for w in argv) or any('{cols}' in t for t in emu.files.values()))
                self.assertFalse([w for w in argv if '{' in w])

    def test_a_multiplexer_runs_in_its_outer_emulator(self):
        argv = emulators.command_line(emulators.BY_NAME['tmux'], '/in-tmux.sh', '/home', 80, 25)
        self.assertEqual(argv[0], 'xterm')
        self.assertEqual(argv[argv.index('-geometry') + 1], '80x25+0+0')


if __name__ == '__main__':
    unittest.main()
