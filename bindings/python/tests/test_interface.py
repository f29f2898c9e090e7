"""The module against the C headers it stands for: every constant with its
value, every call declared, and the header's inline helpers."""
import pathlib
import re

import pytest

import zot
from zot import _library

CHECKOUT, MAJOR, MINOR = _library._origin()
ZOT_C_H = CHECKOUT / "zot" / "include" / "zot" / "zot_c.h"
HEADLESS_C_H = CHECKOUT / "platform" / "include" / "zot" / "headless_c.h"
VERSION_H = CHECKOUT / "zot" / "include" / "zot" / "version.h"

# zot_c.h's calls that the module leaves to Python itself (joining strings).
LEFT_TO_PYTHON = {"zot_mcat", "zot_mcat_list", "zot_mcatn", "zot_mcatn_list"}
# Its static inline helpers, which the module carries as Python.
INLINE = {"zot_makeattr": zot.makeattr, "zot_ismouse": zot.ismouse, "zot_isanykey": zot.isanykey}


def header_constants(text):
    """NAME -> value of every ZOT_ enumerator (values are sums of numbers)."""
    found = {}
    for body in re.findall(r"enum\s*{([^}]*)}", text):
        for name, value in re.findall(r"\bZOT_(\w+)\s*=\s*([\d\s+]+)", body):
            found[name] = sum(int(v) for v in value.split("+"))
    return found


def header_calls(text):
    """The names of the functions a header declares."""
    return set(re.findall(r"\b(zot_\w+)\s*\([^;{)]*\)\s*[;{]", text))


def test_every_constant_of_the_header_has_its_value():
    constants = header_constants(ZOT_C_H.read_text())
    assert len(constants) > 50, "the header's enums were not read"
    wrong = {name: (value, getattr(zot, name, None)) for name, value in constants.items()
             if getattr(zot, name, None) != value}
    assert wrong == {}, "NAME: (header, module)"


def test_the_colour_escape_is_the_headers():
    assert re.search(r'#define ZOT_COLOR_ESCAPE "\\xFF"', ZOT_C_H.read_text())
    assert zot.COLOR_ESCAPE == b"\xff"


def test_every_call_of_the_headers_is_declared_or_carried():
    c_calls = header_calls(ZOT_C_H.read_text())
    headless_calls = header_calls(HEADLESS_C_H.read_text())
    assert "zot_display" in c_calls and "zot_headless_type" in headless_calls
    missing = c_calls - set(_library.CALLS) - LEFT_TO_PYTHON - set(INLINE)
    assert missing == set()
    assert headless_calls - set(_library.HEADLESS_CALLS) == set()
    # Nothing declared that the headers lack (a name mistyped, a call gone).
    assert set(_library.CALLS) - c_calls == set()
    assert set(_library.HEADLESS_CALLS) - headless_calls == set()


def test_the_package_is_the_librarys_version():
    text = VERSION_H.read_text()
    assert f"#define ZOT_VERSION_MAJOR {MAJOR}\n" in text and f"#define ZOT_VERSION_MINOR {MINOR}\n" in text
    assert zot.version() == (MAJOR, MINOR)
    assert _library.file_name("terminal") == f"libzot_terminal.so.{MAJOR}.{MINOR}"


@pytest.mark.parametrize("args, attr", [
    ((zot.YELLOW, zot.RED), 0x4E),
    ((zot.WHITE, zot.BLUE, 1), 0x9F),
    ((zot.WHITE, zot.BLUE, 7), 0x9F),          # any true blink is the one bit
    ((zot.BLACK, zot.BLACK), 0x00),
    ((zot.WHITE, zot.DARK_GREY), 0x0F),        # a background takes three bits
    ((0x1F, zot.BLACK), 0x0F),                 # a foreground four
])
def test_makeattr(args, attr):
    assert zot.makeattr(*args) == attr, args


@pytest.mark.parametrize("k, mouse, anykey", [
    (zot.KEY_ESC, False, True),
    (zot.KEY_DEL, False, True),
    (511, False, True),
    (zot.KEY_MOUSE_PRESS, True, True),
    (zot.KEY_MOUSE_RELEASE, True, False),
    (zot.KEY_WHEEL_UP, True, False),
    (zot.KEY_WHEEL_DOWN, True, False),
    (516, False, True),
])
def test_ismouse_and_isanykey(k, mouse, anykey):
    assert (bool(zot.ismouse(k)), bool(zot.isanykey(k))) == (mouse, anykey), k
