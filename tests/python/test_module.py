"""The Python module against the command line: the same samples to the last digit (within
rounding at frequencies of one's own), the same pictures, the same parameter files and the same
messages."""
import copy
import io
import math
import os
import pathlib
import signal
import struct
import sysconfig
import time

import numpy as np
import pytest

import aberly
from conftest import BUILD, DATA, program_error, run_program


def samples_file(path):
    """The columns `aberly --csv - path` writes, as float arrays keyed by the header."""
    run = run_program("--csv", "-", path)
    assert run.returncode == 0, run.stderr
    lines = run.stdout.splitlines()
    header = lines[0].split(",")
    rows = np.array([[float(v) for v in line.split(",")] for line in lines[1:]])
    return dict(zip(header, rows.T))


def default_text_with(columns, text):
    """Default.CTF with the parameter-line columns (from, to; counted from 1) replaced."""
    lines = (DATA / "Default.CTF").read_text().split("\n")
    first, last = columns
    lines[1] = lines[1][:first - 1] + text.rjust(last - first + 1) + lines[1][last:]
    return "\n".join(lines)


def test_module_comes_from_the_build_tree():
    assert pathlib.Path(aberly.__file__).parent == BUILD / "python"
    assert aberly.__file__.endswith(sysconfig.get_config_var("EXT_SUFFIX"))


# Files, and sets made in Python (written to a file for the command line), whose samples must
# match: Angstrom and nm, mrad, both sign conventions, C5, another voltage and plot width.
SETS = {
    "Default.CTF": None,
    "nm_mrad_minus.CTF": None,
    "two_lines.CTF": None,
    "python-defocus-series": dict(defocus=1234.5, defocus_sign=1, c5_mm=2.5),
    "python-nm-mrad": dict(unit="nm", beam_in_mrad=True, defocus=-80, defocus_spread=4,
                           beam_convergence=0.3, calculation_range=5, voltage_kv=300,
                           width=913, cos=True, defocus_sign=1),
    "extended.CTF": None,
    "python-extended-nm": dict(unit="nm", defocus=60, calculation_range=4, cos=True,
                               amplitude_contrast=0.1, phase_shift=30, b_factor=0.75,
                               astigmatism=12, astigmatism_angle=40, eb=True, defocus_sign=1),
}


def parameters_for(name, tmp_path):
    fields = SETS[name]
    if fields is None:
        return aberly.read_ctf(DATA / name), DATA / name
    params = aberly.Parameters(**fields)
    params.write(tmp_path / "set.CTF")
    return params, tmp_path / "set.CTF"


@pytest.mark.parametrize("name", SETS)
def test_curves_are_the_samples_of_the_command_line(name, tmp_path):
    params, path = parameters_for(name, tmp_path)
    expected = samples_file(path)
    curves = aberly.curves(params)
    assert list(curves) == ["k", "sin", "cos", "Ef", "Es", "EB"]
    extended = [params.amplitude_contrast, params.phase_shift, params.b_factor,
                params.astigmatism, params.astigmatism_angle, params.eb]
    if not any(extended):
        assert list(expected) == list(curves)[:-1]  # the four-column model writes no EB
        assert np.all(curves["EB"] == 1)
    else:
        assert list(expected) == list(curves)
        assert not np.all(expected["EB"] == 1)
    for key, values in expected.items():
        assert curves[key].dtype == np.float64
        assert np.array_equal(curves[key], values), key  # every digit


def same_curve(given, expected):
    """Curves at given frequencies take the SIMD path, with the powers of k multiplied out: the
    program's samples to within rounding (a phase of some hundred radians leaves ~1e-14)."""
    return np.allclose(given, expected, rtol=0, atol=1e-12)


@pytest.mark.parametrize("name", ["Default.CTF", "python-nm-mrad", "extended.CTF",
                                  "python-extended-nm", "python-defocus-series"])
def test_curves_at_given_frequencies(name, tmp_path):
    params, path = parameters_for(name, tmp_path)
    expected = samples_file(path)
    every = aberly.curves(params, k=expected["k"])  # whole vectors and a short tail
    for key, values in expected.items():
        assert same_curve(every[key], values), key
    rows = np.arange(3, len(expected["k"]), 97)
    given = aberly.curves(params, k=expected["k"][rows])
    assert np.array_equal(given["k"], expected["k"][rows])
    for key, values in expected.items():
        assert same_curve(given[key], values[rows]), key

    # Any shape in, the same shape out; a list or a single number will do.
    grid = expected["k"][rows[:6]].reshape(2, 3)
    shaped = aberly.curves(params, k=grid.tolist())
    for key, values in expected.items():
        assert shaped[key].shape == (2, 3)
        assert same_curve(shaped[key], values[rows[:6]].reshape(2, 3)), key
    single = aberly.curves(params, k=float(expected["k"][rows[0]]))
    assert single["sin"].shape == ()
    assert same_curve(single["sin"], expected["sin"][rows[0]])


@pytest.mark.parametrize("phase_scale", [1, 1e3, 1e5, 1e8])
def test_curves_at_given_frequencies_at_large_phases(phase_scale):
    # The SIMD path reduces the phase to one turn itself; up to the phase where the plain
    # formula takes over and beyond, its values are the plot's own to within the rounding of
    # the phase (about 300 radians at the edge of the default plot, times phase_scale).
    params = aberly.Parameters(amplitude_contrast=0.1, phase_shift=20, b_factor=5, eb=True,
                               calculation_range=0.5 * phase_scale ** 0.25)
    plot = aberly.curves(params)
    given = aberly.curves(params, k=plot["k"])
    tolerance = 1e-13 * 300 * phase_scale
    for key in ("sin", "cos", "Ef", "Es", "EB"):
        assert np.abs(given[key] - plot[key]).max() <= tolerance, key


def test_the_samples_file_header_reads_as_names_in_numpy(tmp_path):
    # numpy's genfromtxt takes "#" for the start of a comment and knows no quotes: overlay
    # columns, also of a file whose name holds both and a comma, must still read as names.
    odd = tmp_path / "run #4, 300kV.CTF"
    odd.write_bytes((DATA / "Default_300kV.CTF").read_bytes())
    run = run_program("--csv", "-", "--overlay", odd, "--overlay", DATA / "nm_mrad_minus.CTF",
                      DATA / "Default.CTF")
    assert run.returncode == 0, run.stderr
    table = np.genfromtxt(io.StringIO(run.stdout), delimiter=",", names=True)
    names = table.dtype.names
    assert names[:5] == ("k", "sin", "cos", "Ef", "Es")
    assert len(names) == 7 and names[5].startswith("graph2") and names[6].startswith("graph3")
    rows = [line.split(",") for line in run.stdout.splitlines()[1:]]
    assert len(table) == len(rows)
    for column, name in enumerate(names):
        assert np.array_equal(table[name], [float(row[column]) for row in rows]), name


def test_wavelength():
    assert aberly.wavelength(200) == 0.025079340450548007
    assert aberly.wavelength(kv=300) == 0.019687489006848795  # the label shows 0.01969
    assert aberly.wavelength(1000) == pytest.approx(0.008719, abs=5e-7)
    for kv in (0, -5, math.nan, math.inf):
        with pytest.raises(ValueError, match="gives no wavelength"):
            aberly.wavelength(kv)


# The defocus spread from Cc, with the values tests/tst_focusspread.cpp checks in the core.
@pytest.mark.parametrize("args, kwargs, spread", [
    ((2.7, 300, 0.8, 0.07e-6, 0.1e-6), {}, 53.170),                  # the worked value, FWHM
    ((2.7, 300, 0.8), {}, 53.0529),                                   # energy spread alone
    ((2.7, 300, 0), dict(dV_rel=0.07e-6), 1.39264),                   # voltage ripple alone
    ((2.7, 300, 0), dict(dI_rel=0.1e-6), 3.24303),                    # current ripple alone
    ((1.4, 200, 0.6), dict(fwhm=False), 69.1183),                     # sigma
    ((2.7, 300, 0.8 / 2.354820, 0.07e-6 / 2.354820, 0.1e-6 / 2.354820), dict(fwhm=False),
     53.170),                                                         # the worked value as sigma
    ((0, 300, 0.8, 0.07e-6, 0.1e-6), {}, 0.0),
])
def test_focus_spread(args, kwargs, spread):
    assert aberly.focus_spread(*args, **kwargs) == pytest.approx(spread, abs=5e-4)


@pytest.mark.parametrize("kwargs, message", [
    (dict(cc_mm=-1), "Cc must be a finite number, 0 or more, not -1"),
    (dict(cc_mm=math.inf), "Cc must be a finite number, 0 or more, not inf"),
    (dict(dE_eV=math.nan), "the energy spread must be a finite number, 0 or more, not nan"),
    (dict(dV_rel=-1e-7), "the high-voltage ripple must be a finite number, 0 or more, not -1e-07"),
    (dict(dI_rel=math.inf), "the objective current ripple must be a finite number, 0 or more, "
                            "not inf"),
    (dict(kv=0), "the voltage must be a finite number above 0, not 0"),
    (dict(kv=-300), "the voltage must be a finite number above 0, not -300"),
    (dict(kv=math.nan), "the voltage must be a finite number above 0, not nan"),
])
def test_focus_spread_refuses_bad_inputs(kwargs, message):
    args = dict(cc_mm=2.7, kv=300, dE_eV=0.8, dV_rel=0.07e-6, dI_rel=0.1e-6) | kwargs
    with pytest.raises(ValueError) as raised:
        aberly.focus_spread(**args)
    assert str(raised.value) == message


@pytest.mark.parametrize("name", ["Default.CTF", "nm_mrad_minus.CTF", "two_lines.CTF",
                                  "zero_voltage.CTF", "extended.CTF"])
def test_read_write_round_trip(name, tmp_path):
    params = aberly.read_ctf(DATA / name)
    params.write(tmp_path / "a.CTF")
    assert params.name == str(tmp_path / "a.CTF")
    again = aberly.read_ctf(tmp_path / "a.CTF")
    assert again == params
    assert again.to_dict() == params.to_dict()
    again.write(tmp_path / "b.CTF")
    assert (tmp_path / "b.CTF").read_bytes() == (tmp_path / "a.CTF").read_bytes()
    if name in ("Default.CTF", "zero_voltage.CTF", "extended.CTF"):  # the writer's own layout
        assert (tmp_path / "a.CTF").read_bytes() == (DATA / name).read_bytes()


@pytest.mark.parametrize("unit", ["angstrom", "nm"])
def test_every_field_survives_a_round_trip(unit, tmp_path):
    fields = dict(title="Series 3, 300 kV", c3_mm=2.7, c5_mm=-1.25, defocus=-1234.5,
                  defocus_spread=42, beam_convergence=0.125, calculation_range=0.75,
                  voltage_kv=300, height=412, width=733, sin=False, cos=True, envelope=False,
                  ef=False, es=True, amplitude_contrast=0.07, phase_shift=90.5,
                  b_factor=123.25, astigmatism=17.5, astigmatism_angle=-30, eb=True, unit=unit,
                  beam_in_mrad=True, defocus_sign=1, sin_color=65280, cos_color=16777215,
                  envelope_color=1, sin_line_width=2, cos_line_width=1, envelope_line_width=2)
    params = aberly.Parameters(**fields)
    params.write(tmp_path / "all.CTF")
    back = aberly.read_ctf(tmp_path / "all.CTF").to_dict()
    assert back == fields
    assert set(back) == set(aberly.Parameters().to_dict())  # every field was tried
    assert (tmp_path / "all.CTF").read_text().split("\n")[4] == (
        "        0.07        90.5      123.25        17.5         -301 Extras")
    # Each extended field alone writes line 5, and its default again drops it.
    for name in ("amplitude_contrast", "phase_shift", "b_factor", "astigmatism",
                 "astigmatism_angle", "eb"):
        one = aberly.Parameters(unit=unit, **{name: fields[name]})
        one.write(tmp_path / "one.CTF")
        assert aberly.read_ctf(tmp_path / "one.CTF") == one, name
        assert (tmp_path / "one.CTF").read_text().count("\n") == 5, name
        setattr(one, name, False if name == "eb" else 0)
        one.write(tmp_path / "one.CTF")
        assert (tmp_path / "one.CTF").read_text().count("\n") == 4, name


def test_a_four_line_file_reads_the_extended_defaults_and_writes_back_unchanged(tmp_path):
    four = tmp_path / "four.CTF"
    four.write_bytes(b"".join((DATA / "extended.CTF").read_bytes().splitlines(True)[:4]))
    params = aberly.read_ctf(four)
    assert (params.amplitude_contrast, params.phase_shift, params.b_factor, params.astigmatism,
            params.astigmatism_angle, params.eb) == (0, 0, 0, 0, 0, False)
    params.write(tmp_path / "again.CTF")
    assert (tmp_path / "again.CTF").read_bytes() == four.read_bytes()


def test_empty_fields_are_none_and_stay_empty(tmp_path):
    params = aberly.Parameters(defocus=None, height=None)
    assert params.defocus is None and params.height is None
    params.write(tmp_path / "empty.CTF")
    line = (tmp_path / "empty.CTF").read_text().split("\n")[1]
    assert line[12:24] == " " * 12 and line[72:84] == " " * 12
    assert aberly.read_ctf(tmp_path / "empty.CTF").defocus is None


def test_a_value_too_long_for_the_file_is_refused_and_nothing_is_written(tmp_path):
    target = tmp_path / "kept.CTF"
    target.write_bytes(b"old contents\n")
    params = aberly.Parameters(c3_mm=0.1 + 0.2)
    with pytest.raises(ValueError, match=r'^C3 "0.30000000000000004" is longer than the 12'):
        params.write(target)
    with pytest.raises(ValueError, match="title is longer than the 72"):
        aberly.Parameters(title="T" * 73).write(target)
    with pytest.raises(ValueError, match=r'^B-factor "0.30000000000000004" is longer than the'):
        aberly.Parameters(b_factor=0.1 + 0.2).write(target)
    assert target.read_bytes() == b"old contents\n"
    assert sorted(p.name for p in tmp_path.iterdir()) == ["kept.CTF"]
    assert params.name == ""  # read from no file, and not written


def test_writing_into_a_missing_folder_is_an_os_error_naming_the_whole_path(tmp_path,
                                                                          monkeypatch):
    monkeypatch.chdir(tmp_path)
    with pytest.raises(OSError) as error:
        aberly.Parameters().write(pathlib.Path("no folder") / "x.CTF")
    assert str(tmp_path / "no folder" / "x.CTF") in str(error.value)
    assert not (tmp_path / "no folder").exists()


@pytest.mark.parametrize("change, line", [
    (lambda lines: [b"\n"] + lines, "line 1"),           # a blank line first
    (lambda lines: lines[:1] + [lines[1][:90] + b"\n"] + lines[2:], "line 2"),
    (lambda lines: lines[:2] + [b"\n"] + lines[2:], "line 3"),
], ids=["blank line first", "parameter line cut short", "blank line before the options"])
def test_a_file_whose_lines_lack_their_columns_is_refused_like_the_command_line(
        tmp_path, change, line):
    broken = tmp_path / "broken.CTF"
    broken.write_bytes(b"".join(change((DATA / "Default.CTF").read_bytes().splitlines(True))))
    with pytest.raises(ValueError) as error:
        aberly.read_ctf(broken)
    assert str(error.value) == program_error("--csv", "-", broken)
    assert str(error.value).startswith(f"{broken}: {line}: ")
# A set made by Parameters() was read from no file: its messages name none.
@pytest.mark.parametrize("fields, words", [
    (dict(voltage_kv=0), "the accelerating voltage is 0"),
    (dict(defocus=None), "the defocus is missing"),
    (dict(calculation_range=1e-300), "the calculation range gives no samples"),
])
def test_a_set_from_no_file_names_none(fields, words):
    params = aberly.Parameters(**fields)
    for call in (lambda: aberly.curves(params), lambda: aberly.curves(params, k=[0.1]),
                 lambda: aberly.thon(params, size=16)):
        with pytest.raises(ValueError) as error:
            call()
        assert str(error.value) == "can't be drawn: " + words
    assert "Default.CTF" not in repr(params)


@pytest.mark.parametrize("k", [math.nan, math.inf, -math.inf, [0.1, math.nan],
                               np.array([[0.1, 0.2], [0.3, -np.inf]])])
def test_curves_at_frequencies_that_are_no_numbers_raise(k):
    with pytest.raises(ValueError, match="the frequencies k must be finite numbers"):
        aberly.curves(aberly.Parameters(), k=k)


def test_missing_file_and_folder_raise_with_the_command_line_message(tmp_path):
    missing = tmp_path / "missing.CTF"
    with pytest.raises(FileNotFoundError) as error:
        aberly.read_ctf(missing)
    assert str(error.value) == program_error("--csv", "-", missing)
    with pytest.raises(IsADirectoryError) as error:
        aberly.read_ctf(tmp_path)
    assert str(error.value) == program_error("--csv", "-", tmp_path)


# Sets that can't be drawn, as file text, or as fields of a set made in Python.
UNDRAWABLE = {
    "zero voltage": ("file", (DATA / "zero_voltage.CTF").read_text(), "accelerating voltage is 0"),
    "missing C3": ("fields", dict(c3_mm=None), "the C3 is missing"),
    "no curve": ("fields", dict(sin=False, cos=False, envelope=False), "no curve is selected"),
    "zero range": ("fields", dict(calculation_range=0), "the calculation range is 0"),
    "range too fine": ("fields", dict(calculation_range=1e-300), "gives no samples"),
    "infinite C3": ("file", default_text_with((1, 12), "1e999"), "the C3 is not a finite number"),
    "amplitude contrast over 1": ("fields", dict(amplitude_contrast=1.5),
                                  "amplitude contrast W is 1.5; it must lie between 0 and 1"),
    "negative B-factor": ("fields", dict(unit="nm", b_factor=-2),
                          "B-factor is -2 nm^2; it must be 0 or more"),
}


@pytest.mark.parametrize("case", UNDRAWABLE)
def test_undrawable_sets_raise_value_error_naming_the_field(case, tmp_path):
    kind, content, words = UNDRAWABLE[case]
    path = tmp_path / "bad.CTF"
    if kind == "file":
        path.write_text(content)
        params = aberly.read_ctf(path)
    else:
        params = aberly.Parameters(**content)
        params.write(path)
    expected = program_error("--csv", "-", path)
    assert words in expected
    for call in (lambda: aberly.curves(params), lambda: aberly.curves(params, k=[0.1]),
                 lambda: aberly.render(params, tmp_path / "plot.png"),
                 lambda: aberly.thon(params, size=16)):
        with pytest.raises(ValueError) as error:
            call()
        assert str(error.value) == expected
    assert not (tmp_path / "plot.png").exists()


@pytest.mark.parametrize("name", ["Default.CTF", "nm_mrad_minus.CTF"])
@pytest.mark.parametrize("extension", ["png", "gif", "svg"])
def test_render_writes_the_command_lines_file(name, extension, tmp_path):
    ours = tmp_path / f"module.{extension}"
    theirs = tmp_path / f"program.{extension}"
    aberly.render(aberly.read_ctf(DATA / name), ours)
    assert run_program("--render", theirs, DATA / name).returncode == 0
    assert ours.read_bytes() == theirs.read_bytes()


def test_render_failures_carry_the_command_lines_messages(tmp_path):
    params = aberly.read_ctf(DATA / "Default.CTF")
    # A name no writer takes is a wrong call to the program (exit 2), a ValueError here.
    for target, kind, status in ((tmp_path / "plot.xyz", ValueError, 2),
                                 (tmp_path / "plot.wmf", ValueError, 2),
                                 (tmp_path / "no folder" / "plot.png", OSError, 1)):
        with pytest.raises(kind) as error:
            aberly.render(params, target)
        assert str(error.value) == program_error("--render", target, DATA / "Default.CTF",
                                                 status=status)
        assert not target.exists()


def bmp_grey_levels(path):
    """The pixels of an uncompressed BMP as an array of grey levels, rows from the top."""
    raw = path.read_bytes()
    offset, = struct.unpack_from("<I", raw, 10)
    header_size, width, height, _, bits, compression = struct.unpack_from("<IiiHHI", raw, 14)
    assert compression in (0, 3) and bits in (8, 24, 32), (bits, compression)
    stride = (width * bits // 8 + 3) // 4 * 4
    rows = np.frombuffer(raw, np.uint8, stride * abs(height), offset).reshape(abs(height), stride)
    if bits == 8:
        palette = np.frombuffer(raw, np.uint8, 4 * 256, 14 + header_size).reshape(256, 4)
        assert np.all(palette[:, 0] == palette[:, 1]) and np.all(palette[:, 1] == palette[:, 2])
        grey = palette[rows[:, :width], 0]
    else:
        pixels = rows[:, :width * bits // 8].reshape(abs(height), width, bits // 8)
        assert np.all(pixels[..., 0] == pixels[..., 1]) and np.all(pixels[..., 1] == pixels[..., 2])
        grey = pixels[..., 0]
    return grey[::-1] if height > 0 else grey  # a positive height stores the bottom row first


def grey_levels(values, signed):
    """The 2D view's grey level of each value: power 255 v, signed 127.5 + 127.5 v."""
    g = values * 127.5 + 127.5 if signed else values * 255.0
    return np.floor(np.clip(g + 0.5, 0, 255)).astype(int)


@pytest.mark.parametrize("name", ["Default.CTF", "extended.CTF", "python-extended-nm"])
@pytest.mark.parametrize("signed", [False, True])
@pytest.mark.parametrize("size", [64, 50])
def test_thon_values_are_the_2d_view_of_the_command_line(name, signed, size, tmp_path):
    params, path = parameters_for(name, tmp_path)
    values = aberly.thon(params, size=size, signed=signed)
    assert values.shape == (size, size) and values.dtype == np.float64
    assert np.all(values >= -1) and np.all(values <= 1)
    if not signed:
        assert np.all(values >= 0)
        assert np.array_equal(values, aberly.thon(params, size=size, signed=True) ** 2)
    picture = tmp_path / "view.bmp"
    run = run_program("--render2d", picture, "--size", size, *(["--signed"] if signed else []),
                      path)
    assert run.returncode == 0, run.stderr
    program = bmp_grey_levels(picture).astype(int)
    assert program.shape == (size, size)
    assert np.abs(grey_levels(values, signed) - program).max() <= 1
    assert len(np.unique(program)) > 20  # a pattern, not a flat picture


def test_thon_pixels_stand_for_the_documented_frequencies():
    # An astigmatic set: each pixel has the CTF of the defocus at its own azimuth.
    params = aberly.Parameters(defocus=700, calculation_range=0.4, amplitude_contrast=0.1,
                               astigmatism=150, astigmatism_angle=35, b_factor=20, eb=True,
                               envelope=True, ef=True, es=True, defocus_sign=1)
    n = 40
    values = aberly.thon(params, size=n, signed=True)
    step = 2 * params.calculation_range / n
    for j, i in [(0, 0), (3, 31), (17, 5), (25, 22), (39, 12), (20, 39)]:
        kx = (i + 0.5 - n / 2) * step
        ky = (n / 2 - j - 0.5) * step
        theta = math.atan2(ky, kx)
        round_set = params.copy()
        round_set.astigmatism = 0
        # The astigmatism is the lens's: in the "minus" convention (defocus_sign 1), where an
        # underfocus is written negative, the azimuth's defocus is written with the opposite sign.
        sign = -1 if params.defocus_sign == 1 else 1
        round_set.defocus = params.defocus + sign * params.astigmatism / 2 * math.cos(
            2 * (theta - math.radians(params.astigmatism_angle)))
        k = math.hypot(kx, ky)
        c = aberly.curves(round_set, k=k)
        # Es takes the whole gradient of chi: beside the radial slope of the azimuth's defocus,
        # the astigmatism's azimuthal part (1/k) dchi/dtheta = pi lambda k A sin 2(theta - thetaA).
        lam = aberly.wavelength(params.voltage_kv)
        q = params.beam_convergence / 1000 / lam if params.beam_in_mrad else params.beam_convergence
        azimuthal = math.pi * lam * k * params.astigmatism * math.sin(
            2 * (theta - math.radians(params.astigmatism_angle)))
        es = c["Es"] * math.exp(-(q / 2 * azimuthal) ** 2)
        expected = c["sin"] * c["Ef"] * es * c["EB"]
        assert values[j, i] == pytest.approx(float(expected), abs=1e-9), (j, i)


def test_thon_is_the_same_lens_in_either_sign_convention():
    # One astigmatic lens written with an underfocus of 15000 A in the "plus" convention and in
    # the "minus" one: the same rings at the same azimuth, the same curves.
    plus = aberly.Parameters(voltage_kv=300, defocus=15000, astigmatism=3000,
                             astigmatism_angle=30, envelope=True, es=True, defocus_sign=0)
    minus = plus.copy()
    minus.defocus, minus.defocus_sign = -15000, 1
    for signed in (False, True):
        view = aberly.thon(plus, size=64, signed=signed)
        assert np.array_equal(aberly.thon(minus, size=64, signed=signed), view)
        assert not np.allclose(np.rot90(view), view, atol=0.1)  # the rings are not round
    a, b = aberly.curves(plus), aberly.curves(minus)
    assert all(np.array_equal(a[key], b[key]) for key in a)


@pytest.mark.parametrize("unit, k", [("angstrom", 0.45), ("nm", 4.5)])
def test_curves_use_the_exact_wavelength(unit, k):
    # 300 kV, C3 1.2 mm, 1.5 um underfocus: sin chi at 0.45 /A with the wavelength
    # 0.019687489006848795 A is 0.23869327618531655; the label's 0.01969 would give 0.2176.
    p = aberly.Parameters(voltage_kv=300, c3_mm=1.2, unit=unit)
    p.defocus = 15000 if unit == "angstrom" else 1500
    assert aberly.curves(p, k=[k])["sin"][0] == pytest.approx(0.23869327618531655, abs=1e-9)
def test_a_forked_process_computes_without_its_parents_threads():
    # thon() and curves() split their work over a thread pool; a child forked (as
    # multiprocessing does) after the pool has threads has none of them and must not wait for
    # them.
    params = aberly.Parameters(astigmatism=100, b_factor=20, eb=True)
    k = np.linspace(0, 0.5, 100_000)
    view, curves = aberly.thon(params, size=512), aberly.curves(params, k=k)
    pid = os.fork()
    if pid == 0:
        same = (np.array_equal(aberly.thon(params, size=512), view)
                and np.array_equal(aberly.curves(params, k=k)["Es"], curves["Es"]))
        os._exit(0 if same else 1)
    for _ in range(600):
        finished, status = os.waitpid(pid, os.WNOHANG)
        if finished:
            break
        time.sleep(0.1)
    else:
        os.kill(pid, signal.SIGKILL)
        os.waitpid(pid, 0)
        pytest.fail("the forked process hung")
    assert os.waitstatus_to_exitcode(status) == 0


def test_thon_size_limits_are_those_of_the_command_line(tmp_path):
    params = aberly.read_ctf(DATA / "Default.CTF")
    run = run_program("--render2d", tmp_path / "x.png", "--size", 15, DATA / "Default.CTF")
    assert run.returncode == 2 and "from 16 to 4096" in run.stderr
    for size in (15, 4097, 0, -512, 2**70, True):
        with pytest.raises(ValueError, match=r"^size takes a whole number of pixels from 16 to "
                                             r"4096, not "):
            aberly.thon(params, size=size)
    for size in (512.0, "512", None):
        with pytest.raises(TypeError, match="size takes an int"):
            aberly.thon(params, size=size)
    assert aberly.thon(params, size=16).shape == (16, 16)
    assert aberly.thon(params, size=np.int32(17)).shape == (17, 17)
    assert aberly.thon(params).shape == (512, 512)


def test_fields_check_what_they_are_given():
    with pytest.raises(TypeError, match="unexpected keyword argument 'defocus_nm'"):
        aberly.Parameters(defocus_nm=5)
    params = aberly.Parameters()
    bad = [("c3_mm", "1.2", TypeError), ("c3_mm", math.inf, ValueError),
           ("defocus", math.nan, ValueError), ("width", 500.5, TypeError),
           ("unit", "mm", ValueError), ("unit", 1, ValueError), ("defocus_sign", 2, ValueError),
           ("defocus_sign", "1", TypeError), ("sin", 1, TypeError), ("es", None, TypeError),
           ("sin_color", 1.5, TypeError), ("sin_color", 2**40, TypeError),
           ("title", 5, TypeError), ("title", "two\nlines", ValueError),
           ("b_factor", None, TypeError), ("phase_shift", "90", TypeError),
           ("astigmatism", math.inf, ValueError), ("amplitude_contrast", math.nan, ValueError),
           ("eb", 1, TypeError)]
    for field, value, kind in bad:
        before = params.to_dict()
        with pytest.raises(kind):
            setattr(params, field, value)
        assert params.to_dict() == before, field
    params.width = np.int64(640)  # numpy numbers will do
    params.defocus = np.float32(0.5)
    assert params.width == 640 and params.defocus == 0.5


def test_copies_are_independent():
    params = aberly.read_ctf(DATA / "Default.CTF")
    for twin in (params.copy(), copy.copy(params), copy.deepcopy(params)):
        assert twin == params
        twin.defocus = 900
        assert twin != params and params.defocus == 500


def test_everything_public_has_a_docstring():
    names = [n for n in dir(aberly) if not n.startswith("_")]
    assert {"wavelength", "read_ctf", "curves", "render", "thon", "Parameters"} <= set(names)
    for name in names:
        assert getattr(aberly, name).__doc__, name
    for name in aberly.Parameters().to_dict():
        assert getattr(aberly.Parameters, name).__doc__, name
    for name in ("write", "to_dict", "copy", "name"):
        assert getattr(aberly.Parameters, name).__doc__, name
