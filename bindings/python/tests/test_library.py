"""Where the module finds the shared library: the setting, then the build
tree the package was built from, then the loader's path; and what it says
when there is none. Each case in a process of its own."""
import os
import pathlib
import shutil
import subprocess
import sys

import pytest

import zot
from zot import _library

CHECKOUT, MAJOR, MINOR = _library._origin()
NAME = f"libzot_terminal.so.{MAJOR}.{MINOR}"
PROBE = "import zot; print(zot.load())"


def load_in(env, pythonpath=None):
    """What zot.load() says in a fresh process: (status, stdout, stderr)."""
    env = {k: v for k, v in env.items() if v is not None}
    if pythonpath:
        env["PYTHONPATH"] = str(pythonpath)
    out = subprocess.run([sys.executable, "-c", PROBE], capture_output=True, text=True, env=env, timeout=60)
    return out.returncode, out.stdout.strip(), out.stderr


def base_env(**changes):
    env = dict(os.environ, ZOT_LIBRARY_DIR=None, LD_LIBRARY_PATH=None)
    env.update(changes)
    return env


def built_library():
    """The terminal library of the build tree the tests run against."""
    for d in _library.BUILD_DIRS:
        path = CHECKOUT / d / "platform" / "terminal" / NAME
        if path.exists():
            return path
    pytest.fail(f"no {NAME} in the build tree: bash scripts/python.sh build")


@pytest.fixture
def elsewhere(tmp_path):
    """A copy of the installed package that says it was built from an empty
    checkout, so that it has no build tree to look in."""
    package = pathlib.Path(zot.__file__).parent
    shutil.copytree(package, tmp_path / "site" / "zot", ignore=shutil.ignore_patterns("__pycache__"))
    (tmp_path / "checkout").mkdir()
    (tmp_path / "site" / "zot" / "_built.py").write_text(
        f"CHECKOUT = {str(tmp_path / 'checkout')!r}\nVERSION_MAJOR = {MAJOR}\nVERSION_MINOR = {MINOR}\n")
    return tmp_path / "site"


def test_the_build_tree_is_found_with_no_setting():
    status, path, err = load_in(base_env())
    assert status == 0, err
    assert pathlib.Path(path) == built_library()


def test_the_setting_comes_first(tmp_path):
    shutil.copy(built_library(), tmp_path / NAME)
    status, path, err = load_in(base_env(ZOT_LIBRARY_DIR=str(tmp_path)))
    assert status == 0, err
    assert path == str(tmp_path / NAME)


def test_an_installed_prefix_is_found_by_the_setting(tmp_path):
    # The install's consoles carry no run path to the library beside them.
    build = built_library().parents[2]
    subprocess.run(["cmake", "--install", str(build), "--prefix", str(tmp_path)], check=True,
                   capture_output=True, timeout=120)
    lib = tmp_path / "lib"
    program = ("import zot; from zot import greet, headless; headless.reset(); "
               "headless.type('Zoë\\rx'); print(zot.load('headless')); greet.main([])")
    out = subprocess.run([sys.executable, "-c", program], capture_output=True, text=True, timeout=60,
                         env={k: v for k, v in base_env(ZOT_LIBRARY_DIR=str(lib)).items() if v is not None})
    assert out.returncode == 0, out.stderr
    assert out.stdout.splitlines() == [str(lib / f"libzot_headless.so.{MAJOR}.{MINOR}"), "Hello, Zoë!"]


def test_a_setting_without_the_library_is_an_error_naming_it(tmp_path):
    status, _, err = load_in(base_env(ZOT_LIBRARY_DIR=str(tmp_path)))
    assert status != 0
    last = err.strip().splitlines()[-1]
    assert last.startswith("zot.ZotError: zot: cannot load " + NAME), err
    assert str(tmp_path) in last and "ZOT_LIBRARY_DIR" in last


def test_without_a_build_tree_the_loaders_path_is_searched(elsewhere):
    folder = built_library().parent
    status, path, err = load_in(base_env(LD_LIBRARY_PATH=str(folder)), pythonpath=elsewhere)
    assert status == 0, err
    assert path == NAME


def test_with_nothing_found_the_error_says_where_it_looked(elsewhere):
    status, _, err = load_in(base_env(), pythonpath=elsewhere)
    assert status != 0
    last = err.strip().splitlines()[-1]
    assert "cannot load " + NAME in last and "the loader's path" in last, err
    assert "build" in last and "scripts/python.sh build" in last
