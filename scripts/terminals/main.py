"""The driver: runs the emulators asked for (all by default) side by side,
each on its own X display, and reports.

    python3 scripts/terminals/main.py [-j N] [EMULATOR...]
    python3 scripts/terminals/main.py --packages [EMULATOR...]

The second form prints the Debian packages the emulators need, one a line.
Run through scripts/terminals.sh, which installs those and builds the tools."""
import argparse
import concurrent.futures
import os
import sys
import traceback

import emulators
import report
import runs

# Absolute: the emulators run their scripts from a HOME of their own.
OUT = os.path.abspath('build/terminals')


def arguments():
    """The options and emulators asked for; an unknown name ends the run
    before anything is installed."""
    parser = argparse.ArgumentParser(prog='terminals.sh')
    parser.add_argument('-j', type=int, default=4, metavar='N', help='emulators run at once')
    parser.add_argument('--packages', action='store_true', help='print the packages needed and stop')
    parser.add_argument('emulators', nargs='*', metavar='EMULATOR', help=' '.join(emulators.BY_NAME))
    args = parser.parse_args()
    unknown = [e for e in args.emulators if e not in emulators.BY_NAME]
    if unknown:
        parser.error('unknown emulator: ' + ' '.join(unknown))
    return args


def run_all(names, parallel):
    """Each emulator's results; one whose run broke is reported as such."""
    results = {}
    with concurrent.futures.ThreadPoolExecutor(max_workers=max(1, parallel)) as pool:
        zoom = emulators.README_EMULATOR
        futures = {pool.submit(runs.run_emulator, n, OUT, n == zoom): n for n in names}
        for future in concurrent.futures.as_completed(futures):
            name = futures[future]
            try:
                results[name] = future.result()
            except Exception as e:  # a fault of this script: named, and the others go on
                with open(os.path.join(OUT, name, 'traceback'), 'w') as f:
                    f.write(traceback.format_exc())
                results[name] = {'version': name, 'failed': f'the run broke: {e!r}', 'notes': [], 'screens': {},
                                 'charts': {}, 'colours': {}}
    return results


def main():
    """Runs, reports, and says by its status whether every emulator showed every screen right."""
    args = arguments()
    names = args.emulators or [e.name for e in emulators.TABLE]
    if args.packages:
        print('\n'.join(dict.fromkeys(p for n in names for p in emulators.BY_NAME[n].packages)))
        return 0
    os.makedirs(OUT, exist_ok=True)
    results = run_all(names, args.j)
    text = report.table(names, results)
    with open(os.path.join(OUT, 'TERMINALS.md'), 'w') as f:
        f.write(text)
    print(text)
    # With none named, every emulator ran: the table and pictures are made anew.
    if not args.emulators:
        with open('TERMINALS.md', 'w') as f:
            f.write(text)
        readme = results[emulators.README_EMULATOR]
        if report.passed(emulators.README_EMULATOR, readme):
            print(report.copy_pictures(OUT, readme))
    failed = [n for n in names if not report.passed(n, results[n])]
    for name in failed:
        print(f'FAILED: {name} (see {OUT}/{name})')
    return 1 if failed else 0


if __name__ == '__main__':
    sys.exit(main())
