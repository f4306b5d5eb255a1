"""thon(..., tilt=...): one tile of the Zemlin tableau, against the untilted view, the tiles the
command line's --zemlin writes, and what a tilt does to a lens of defocus and astigmatism alone."""
import math

import numpy as np
import pytest

import aberly
from conftest import DATA, run_program
from test_module import bmp_grey_levels


def lens(name):
    if name.endswith(".CTF"):
        return aberly.read_ctf(DATA / name)
    return dict(
        astigmatic=aberly.Parameters(defocus=700, calculation_range=0.4, amplitude_contrast=0.1,
                                     astigmatism=150, astigmatism_angle=35, b_factor=20, eb=True,
                                     envelope=True, ef=True, es=True, defocus_sign=1),
        nm=aberly.Parameters(unit="nm", defocus=60, calculation_range=4, amplitude_contrast=0.1,
                             phase_shift=30, b_factor=0.75, astigmatism=12, astigmatism_angle=40,
                             eb=True, envelope=True, es=True, defocus_sign=1),
    )[name]


def power_grey_levels(values):
    return np.floor(np.clip(values * 255.0 + 0.5, 0, 255)).astype(int)


@pytest.mark.parametrize("name", ["Default.CTF", "extended.CTF", "astigmatic", "nm"])
@pytest.mark.parametrize("signed", [False, True])
def test_untilted_tile_is_the_2d_view(name, signed):
    params = lens(name)
    view = aberly.thon(params, size=64, signed=signed)
    tile = aberly.thon(params, size=64, signed=signed, tilt=(0, 0))
    assert tile.shape == view.shape and tile.dtype == np.float64
    assert np.allclose(tile, view, rtol=0, atol=1e-9)


@pytest.mark.parametrize("c3_mm, same", [(0, True), (1.2, False)])
@pytest.mark.parametrize("tilt", [(7, -3), (0, 20)])
def test_a_tilt_leaves_defocus_and_astigmatism_as_they_are(c3_mm, same, tilt):
    # chi quadratic in k: 1/2 (chi(t + k) + chi(t - k)) - chi(t) = chi(k) at every tilt; C3
    # adds a defocus and an astigmatism that grow with the tilt.
    params = lens("astigmatic")
    params.c3_mm = c3_mm
    view = aberly.thon(params, size=48, signed=True)
    tile = aberly.thon(params, size=48, signed=True, tilt=tilt)
    assert np.allclose(tile, view, rtol=0, atol=1e-9) == same
    assert np.array_equal(aberly.thon(params, size=48, tilt=tilt), tile ** 2)


@pytest.mark.parametrize("count, tile_index", [(8, 0), (8, 3), (6, 5), (12, 7)])
def test_tiles_are_those_of_the_command_lines_tableau(count, tile_index, tmp_path):
    n, tilt_mrad = 32, 12.5
    picture = tmp_path / "tableau.bmp"
    run = run_program("--zemlin", picture, "--size", n, "--count", count, "--tilt", tilt_mrad,
                      DATA / "Default.CTF")
    assert run.returncode == 0, run.stderr
    program = bmp_grey_levels(picture).astype(int)
    azimuth = 2 * math.pi * tile_index / count
    tilt = (tilt_mrad * math.cos(azimuth), tilt_mrad * math.sin(azimuth))
    tile = power_grey_levels(aberly.thon(lens("Default.CTF"), size=n, tilt=tilt))
    # Where the tile lies: the place in the picture that shows it within one grey level.
    windows = np.lib.stride_tricks.sliding_window_view(program, (n, n))
    worst = np.abs(windows - tile).max(axis=(2, 3))
    assert worst.min() <= 1
    row, column = np.unravel_index(worst.argmin(), worst.shape)
    # ... in the ring, along its azimuth (ky up, rows down); this lens's chi is even, so the
    # tile at -t is the same and lies opposite.
    centre = (program.shape[0] - n) / 2
    x, y = column - centre, centre - row
    assert math.hypot(x, y) > n
    assert abs(math.sin(math.atan2(y, x) - azimuth)) < 0.05


@pytest.mark.parametrize("tile_index", [0, 3, 6])
def test_a_coma_tile_lies_at_its_own_azimuth(tile_index, tmp_path):
    # With axial coma chi(k) != chi(-k): the tiles at t and -t differ, and the tile at each tilt
    # is found where the tableau puts that tilt, not opposite.
    params = lens("extended.CTF")
    params.set_aberration("C21", 2e4, 30)
    path = tmp_path / "coma.CTF"
    params.write(path)
    n, count, tilt_mrad = 32, 8, 10
    picture = tmp_path / "tableau.bmp"
    run = run_program("--zemlin", picture, "--size", n, "--count", count, path)
    assert run.returncode == 0, run.stderr
    program = bmp_grey_levels(picture).astype(int)
    azimuth = 2 * math.pi * tile_index / count
    tilt = (tilt_mrad * math.cos(azimuth), tilt_mrad * math.sin(azimuth))
    tile = power_grey_levels(aberly.thon(params, size=n, tilt=tilt))
    opposite = power_grey_levels(aberly.thon(params, size=n, tilt=(-tilt[0], -tilt[1])))
    assert np.abs(tile - opposite).max() > 8
    windows = np.lib.stride_tricks.sliding_window_view(program, (n, n))
    worst = np.abs(windows - tile).max(axis=(2, 3))
    assert worst.min() <= 1
    row, column = np.unravel_index(worst.argmin(), worst.shape)
    centre = (program.shape[0] - n) / 2
    x, y = column - centre, centre - row
    assert math.cos(math.atan2(y, x) - azimuth) > 0.99


@pytest.mark.parametrize("tilt", ["10", (1,), (1, 2, 3), (math.nan, 0), (0, math.inf),
                                  (100, 1), ("a", 1), (True, 0), 5, {"x": 1}])
def test_tilts_that_are_no_beam_tilt_raise(tilt):
    with pytest.raises(ValueError, match=r"^tilt takes two numbers \(tx, ty\) in mrad, 100 mrad"):
        aberly.thon(lens("Default.CTF"), size=16, tilt=tilt)
