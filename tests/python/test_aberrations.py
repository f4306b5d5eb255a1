"""The aberrations of a parameter set by name and the defocus spread from Cc in Python: the
names of both notations, the file's sixth line, and the curves, thon() and the command line
computing with them."""
import math

import numpy as np
import pytest

import aberly
from conftest import run_program

# (Krivanek's name, Haider's name, Krivanek's magnitude per Haider's)
ROWS = [("C21", "B2", 3), ("C23", "A2", 1), ("C32", "S3", 4), ("C34", "A3", 1),
        ("C41", "B4", 5), ("C43", "D4", 5), ("C45", "A4", 1), ("C52", "S5", 6),
        ("C54", "R5", 6), ("C56", "A5", 1)]


@pytest.mark.parametrize("krivanek, haider, factor", ROWS)
def test_each_corrector_row_by_both_names(krivanek, haider, factor, tmp_path):
    params = aberly.Parameters()
    params.set_aberration(haider, 123.456, 17.5)
    assert params.aberration(haider) == (pytest.approx(123.456, rel=1e-15), 17.5)
    assert params.aberration(krivanek) == (pytest.approx(123.456 * factor, rel=1e-15), 17.5)
    assert params.aberration(krivanek.lower()) == params.aberration(krivanek)
    params.write(tmp_path / "one.CTF")
    lines = (tmp_path / "one.CTF").read_text().split("\n")
    assert len(lines) == 7 and lines[5].startswith(krivanek + "=")
    assert lines[5].endswith(" Aberrations")
    assert aberly.read_ctf(tmp_path / "one.CTF") == params
    # Setting it back to 0 drops the line again.
    params.set_aberration(krivanek, 0)
    params.write(tmp_path / "none.CTF")
    assert (tmp_path / "none.CTF").read_text().count("\n") == 4


@pytest.mark.parametrize("unit, sign", [("angstrom", 0), ("nm", 0), ("angstrom", 1), ("nm", 1)])
def test_the_first_rows_are_the_fields_they_always_were(unit, sign):
    params = aberly.Parameters(unit=unit, defocus_sign=sign)
    scale = 1 if unit == "angstrom" else 10
    # C1 is minus the underfocus: -700 A is 700 A of underfocus.
    params.set_aberration("C1", -700)
    assert params.defocus * scale == pytest.approx(700 if sign == 0 else -700)
    assert params.aberration("C10") == (pytest.approx(-700), 0)
    # A1 is half the astigmatism, a quarter turn from the azimuth of the most underfocus.
    params.set_aberration("A1", 50, 120)
    assert params.astigmatism * scale == pytest.approx(100)
    assert params.astigmatism_angle == pytest.approx(30)
    assert params.aberration("C12") == (pytest.approx(50), pytest.approx(120))
    params.set_aberration("A1", -50, 120)  # the same lens
    assert params.astigmatism_angle == pytest.approx(120)
    params.set_aberration("C3", 2.7e7)
    assert params.c3_mm == pytest.approx(2.7)
    params.set_aberration("C50", -1.5e7)
    assert params.c5_mm == pytest.approx(-1.5)
    assert params.aberration("C5") == (pytest.approx(-1.5e7), 0)


@pytest.mark.parametrize("call", [
    lambda p: p.set_aberration("C22", 1),
    lambda p: p.set_aberration("", 1),
    lambda p: p.aberration("Cs"),
    lambda p: p.set_aberration("C21", math.nan),
    lambda p: p.set_aberration("C21", 1, math.inf),
], ids=["unknown", "empty", "unknown to read", "nan", "infinite azimuth"])
def test_unknown_names_and_values_raise_value_error(call):
    params = aberly.Parameters()
    with pytest.raises(ValueError):
        call(params)
    assert params == aberly.Parameters()


def test_the_focus_spread_from_cc_is_the_defocus_spread_used(tmp_path):
    params = aberly.Parameters(voltage_kv=300, defocus_spread=5, ef=True, envelope=True)
    assert params.focus_spread_from_cc is None
    before = aberly.curves(params)["Ef"]
    params.set_focus_spread_from_cc(2.7, 0.8, 0.07e-6, 0.1e-6)
    assert params.focus_spread_from_cc == dict(cc_mm=2.7, dE_eV=0.8, dV_rel=0.07e-6,
                                               dI_rel=0.1e-6, fwhm=True)
    # The worked value's spread, 53.170 A, in place of the field's 5 A.
    spread = aberly.focus_spread(2.7, 300, 0.8, 0.07e-6, 0.1e-6)
    same = aberly.Parameters(voltage_kv=300, defocus_spread=spread, ef=True, envelope=True)
    curves = aberly.curves(params)
    assert np.allclose(curves["Ef"], aberly.curves(same)["Ef"], rtol=0, atol=1e-14)
    assert not np.allclose(curves["Ef"], before)
    # Kept in the file and read back exactly; --info says it.
    params.write(tmp_path / "cc.CTF")
    assert aberly.read_ctf(tmp_path / "cc.CTF") == params
    info = run_program("--info", tmp_path / "cc.CTF")
    assert info.returncode == 0 and "defocus spread (1/e half-width): 53.17 Angstrom" in info.stdout
    params.clear_focus_spread_from_cc()
    assert params.focus_spread_from_cc is None
    assert np.array_equal(aberly.curves(params)["Ef"], before)
    with pytest.raises(ValueError, match="energy spread"):
        params.set_focus_spread_from_cc(2.7, -1)


@pytest.mark.parametrize("signed", [False, True])
def test_thon_and_the_command_line_draw_the_corrector_rows(signed, tmp_path):
    from test_module import bmp_grey_levels, grey_levels
    params = aberly.Parameters()
    params.set_aberration("A3", 5e4, 10)   # 5 um of four-fold astigmatism
    params.set_aberration("S5", 1e6, 30)   # C52 = 6 S5
    params.write(tmp_path / "a.CTF")
    values = aberly.thon(aberly.read_ctf(tmp_path / "a.CTF"), size=64, signed=signed)
    assert not np.allclose(values, aberly.thon(aberly.Parameters(), size=64, signed=signed))
    picture = tmp_path / "view.bmp"
    run = run_program("--render2d", picture, "--size", 64, *(["--signed"] if signed else []),
                      tmp_path / "a.CTF")
    assert run.returncode == 0, run.stderr
    assert np.abs(grey_levels(values, signed) - bmp_grey_levels(picture).astype(int)).max() <= 1
