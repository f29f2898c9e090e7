"""The headless tests share this process's console: each starts afresh."""
import pytest

from zot import headless


@pytest.fixture
def screen():
    """A fresh headless console, drawing at once (no display pace)."""
    headless.reset()
    import zot
    zot.set_pace(0)
    return headless
