"""What the imaging tests share: the call log, cleared, and the interop class names."""
import pytest

IMAGING = "WrpNs_System.WrpNs_Drawing.WrpNs_Imaging."


@pytest.fixture
def logged(tzref):
    """The reference runtime with its call log on and empty."""
    tzref.log_enable(True)
    tzref.log_clear()
    return tzref
