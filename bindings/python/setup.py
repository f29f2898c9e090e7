"""The package's build from ZOT's checkout.

The version is the library's own (zot/include/zot/version.h), since the
module asks the loader for the shared library of that version. The checkout's
place is written into the package (zot/_built.py), so that an installed module
still finds the libraries of the checkout's build tree.
"""
import pathlib
import re

from setuptools import setup
from setuptools.command.build_py import build_py

HERE = pathlib.Path(__file__).resolve().parent
CHECKOUT = HERE.parent.parent
VERSION_H = CHECKOUT / "zot" / "include" / "zot" / "version.h"


def library_version():
    """(major, minor) from version.h, or a clear stop when it is not there."""
    try:
        text = VERSION_H.read_text()
    except OSError as e:
        raise SystemExit(f"zot: build the package from ZOT's checkout ({VERSION_H}: {e.strerror})")
    found = dict(re.findall(r"^#define ZOT_VERSION_(MAJOR|MINOR) (\d+)", text, re.M))
    return int(found["MAJOR"]), int(found["MINOR"])


class build_with_origin(build_py):
    """build_py, and zot/_built.py beside the sources it copies."""

    def run(self):
        super().run()
        major, minor = library_version()
        target = pathlib.Path(self.build_lib) / "zot" / "_built.py"
        target.write_text(
            "# Written by setup.py when the package was built.\n"
            f"CHECKOUT = {str(CHECKOUT)!r}\n"
            f"VERSION_MAJOR = {major}\n"
            f"VERSION_MINOR = {minor}\n"
        )


major, minor = library_version()
setup(version=f"{major}.{minor}", cmdclass={"build_py": build_with_origin})
