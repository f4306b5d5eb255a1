"""Simulated micrographs of known CTF for the fit's Python tests, the package test and the
throughput benchmark: a random object's spectrum times the CTF (from its published formula), a
B-factor envelope, a decaying background and white noise, as tests/SimulatedMicrograph.h makes
them, written as float32 MRC files with numpy.

    python3 tests/python/simulated.py OUT.mrc [SIZE [DEFOCUS1 DEFOCUS2 [SEED]]]
"""
import math
import struct
import sys

import numpy as np


def wavelength(kv):
    """lambda = h / sqrt(2 m0 e U (1 + e U / (2 m0 c^2))), in Angstrom."""
    h, m0, e, c = 6.62607015e-34, 9.1093837015e-31, 1.602176634e-19, 299792458.0
    u = kv * 1e3
    return h / math.sqrt(2 * m0 * e * u * (1 + e * u / (2 * m0 * c * c))) * 1e10


def simulated_micrograph(size=512, pixel=1.2, kv=300, cs_mm=2.7, amplitude_contrast=0.07,
                         defocus_1=16000, defocus_2=15000, azimuth_deg=30, phase_shift_deg=0,
                         b_factor=60, signal=3, background=2, noise=1, seed=1):
    """A size x size float32 image whose power spectrum shows the given CTF."""
    rng = np.random.default_rng(seed)
    n = size
    step = 1.0 / (n * pixel)
    ky = np.fft.fftfreq(n, d=1.0)[:, None] * n * step
    kx = np.arange(n // 2 + 1)[None, :] * step
    k2 = kx * kx + ky * ky
    theta = np.arctan2(ky, kx)
    lam = wavelength(kv)
    w = amplitude_contrast
    constant = math.radians(phase_shift_deg) + math.atan(w / math.sqrt(1 - w * w))
    df = 0.5 * (defocus_1 + defocus_2
                + (defocus_1 - defocus_2) * np.cos(2 * (theta - math.radians(azimuth_deg))))
    chi = math.pi * lam * k2 * df - 0.5 * math.pi * cs_mm * 1e7 * lam ** 3 * k2 * k2 + constant
    ctf = -np.sin(chi) * np.exp(-b_factor * k2 / 4)
    bg = background / (1 + k2 / 0.03 ** 2)

    def part():
        return (signal * ctf * rng.standard_normal(k2.shape) + bg * rng.standard_normal(k2.shape)
                + noise * rng.standard_normal(k2.shape))

    spectrum = part() + 1j * part()
    spectrum[0, 0] = 0
    image = np.fft.irfft2(spectrum, s=(n, n)) * (n * n)  # FFTW's unnormalised inverse
    return (100.0 + image * (10.0 / n)).astype(np.float32), pixel


def mrc_bytes(image, pixel):
    """An MRC 2014 file of one float32 section (mode 2), little-endian, with the pixel size in
    the cell."""
    ny, nx = image.shape
    header = bytearray(1024)
    struct.pack_into("<4i", header, 0, nx, ny, 1, 2)
    struct.pack_into("<3i", header, 28, nx, ny, 1)  # mx, my, mz
    struct.pack_into("<6f", header, 40, nx * pixel, ny * pixel, pixel, 90, 90, 90)
    struct.pack_into("<3i", header, 64, 1, 2, 3)  # map columns, rows, sections
    struct.pack_into("<3f", header, 76, float(image.min()), float(image.max()),
                     float(image.mean()))
    header[208:212] = b"MAP "
    header[212:216] = bytes([0x44, 0x44, 0, 0])
    return bytes(header) + np.ascontiguousarray(image, dtype="<f4").tobytes()


def write_mrc(path, image, pixel):
    with open(path, "wb") as f:
        f.write(mrc_bytes(image, pixel))
    return path


def write_simulated(path, **kwargs):
    image, pixel = simulated_micrograph(**kwargs)
    return write_mrc(path, image, pixel)


if __name__ == "__main__":
    args = sys.argv[1:]
    if not args:
        sys.exit(__doc__)
    options = {}
    if len(args) > 1:
        options["size"] = int(args[1])
    if len(args) > 3:
        options["defocus_1"], options["defocus_2"] = float(args[2]), float(args[3])
    if len(args) > 4:
        options["seed"] = int(args[4])
    write_simulated(args[0], **options)
