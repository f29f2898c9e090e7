"""The headless tests share this process's console: each starts afresh."""
import pytest

import zot
from zot import headless


@pytest.fixture
def screen():
    """A fresh headless console, drawing at once (no display pace)."""
    headless.reset()
    zot.set_pace(0)
    yield headless
    # A test that meant to read past its keys says so (and resets after).
    assert headless.keys_ran_out() == 0, "the program read more keys than the test queued"
