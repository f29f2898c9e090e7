"""Every Python snippet of the docs is the text of a file that runs here:
the package's sources or its tests."""
import pathlib

import pytest

from zot import _library

CHECKOUT = _library._origin()[0]
HERE = pathlib.Path(__file__).resolve().parent
DOCS = [CHECKOUT / "README.md", CHECKOUT / "docs" / "c-interface.md", HERE.parent / "README.md"]


def python_snippets(doc):
    """The ```python blocks of a Markdown file, each as its text."""
    blocks, inside = [], None
    for line in doc.read_text().splitlines(keepends=True):
        if inside is None and line.rstrip() == "```python":
            inside = []
        elif inside is not None and line.startswith("```"):
            blocks.append("".join(inside))
            inside = None
        elif inside is not None:
            inside.append(line)
    return blocks


def text_of_tested_files():
    files = sorted((HERE.parent / "src" / "zot").glob("*.py")) + sorted(HERE.glob("*.py"))
    return "\n".join(f.read_text() for f in files)


@pytest.mark.parametrize("doc", DOCS, ids=["README.md", "docs/c-interface.md", "bindings/python/README.md"])
def test_every_python_snippet_is_tested_text(doc):
    text = text_of_tested_files()
    untested = [s for s in python_snippets(doc) if s not in text]
    assert untested == [], f"{doc}: snippets that no tested file holds"
