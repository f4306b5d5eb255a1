"""Times the Python module's thon() and curves() next to the plain numpy expression of the same
formula, in the same run: the floor a module call has to beat. Without pytest:

    PYTHONPATH=build/<tree>/python python3 bench/bench_python.py [repetitions]

(scripts/bench.sh runs it). numpy takes the wavelength aberly.wavelength() gives. The runs are
interleaved, numpy then the module, so that the load of the machine falls on both alike; the
table gives medians of wall time and of the process's CPU time (summed over its threads).
"""
import statistics
import sys
import time

import numpy as np

import aberly

# The 2D view's benchmark set: 200 kV, C3 1.2 mm, defocus 500 A with 100 A of astigmatism at
# 30 degrees, spread 30 A, 0.5 mrad, B 50 A^2, 7 % amplitude contrast, +-0.5 /A; all envelopes.
PARAMS = aberly.Parameters(voltage_kv=200, c3_mm=1.2, defocus=500, defocus_spread=30,
                           beam_in_mrad=True, beam_convergence=0.5, b_factor=50, eb=True,
                           amplitude_contrast=0.07, astigmatism=100, astigmatism_angle=30,
                           calculation_range=0.5, envelope=True, ef=True, es=True)
SIDE = 1024
FREQUENCIES = 1_000_000


def constants(p):
    lam = aberly.wavelength(p.voltage_kv)
    return dict(lam=lam, cs=p.c3_mm * 1e7, cs5=p.c5_mm * 1e7, q=p.beam_convergence * 1e-3 / lam,
                psi=np.radians(p.phase_shift) + np.arcsin(p.amplitude_contrast))


def numpy_thon(p, n):
    """The power spectrum of the 2D view, pixel centres as thon() documents them."""
    c = constants(p)
    lam = c["lam"]
    step = 2 * p.calculation_range / n
    kx = (np.arange(n) + 0.5 - n / 2) * step
    ky = (n / 2 - np.arange(n) - 0.5) * step
    kx, ky = np.meshgrid(kx, ky)
    k2 = kx * kx + ky * ky
    theta = np.arctan2(ky, kx)
    df = p.defocus + p.astigmatism / 2 * np.cos(2 * (theta - np.radians(p.astigmatism_angle)))
    u2 = lam * lam * k2
    chi = 2 * np.pi / lam * (c["cs5"] / 6 * u2 ** 3 + c["cs"] / 4 * u2 ** 2 - df / 2 * u2)
    g = c["cs5"] * u2 * u2 + c["cs"] * u2 - df
    v = (np.sin(chi - c["psi"]) * np.exp(-(np.pi * p.defocus_spread / 2 * lam * k2) ** 2)
         * np.exp(-(np.pi * c["q"] * lam) ** 2 * k2 * g * g) * np.exp(-p.b_factor * k2 / 4))
    return v * v


def numpy_curves(p, k):
    """The columns curves() returns, at the frequencies k."""
    c = constants(p)
    lam = c["lam"]
    u = lam * k
    chi = 2 * np.pi / lam * (c["cs5"] / 6 * u ** 6 + c["cs"] / 4 * u ** 4 - p.defocus / 2 * u ** 2)
    return dict(k=k.copy(), sin=np.sin(chi - c["psi"]), cos=np.cos(chi - c["psi"]),
                Ef=np.exp(-(np.pi * p.defocus_spread / 2 * lam * k * k) ** 2),
                Es=np.exp(-(np.pi * c["q"] * ((c["cs5"] * u ** 4 + c["cs"] * u ** 2) - p.defocus)
                            * lam * k) ** 2),
                EB=np.exp(-p.b_factor * k * k / 4))


def timed(call):
    wall, cpu = time.perf_counter(), time.process_time()
    call()
    return time.perf_counter() - wall, time.process_time() - cpu


def main():
    repetitions = int(sys.argv[1]) if len(sys.argv) > 1 else 9
    k = np.linspace(0, PARAMS.calculation_range, FREQUENCIES)
    cases = [
        (f"thon(size={SIDE}), power spectrum", lambda: numpy_thon(PARAMS, SIDE),
         lambda: aberly.thon(PARAMS, size=SIDE)),
        (f"curves(k=...), {FREQUENCIES:,} frequencies", lambda: numpy_curves(PARAMS, k),
         lambda: aberly.curves(PARAMS, k=k)),
    ]
    print(f"{'What':44} {'numpy wall':>11} {'module wall':>12} {'numpy CPU':>10} "
          f"{'module CPU':>11} {'ratio':>6}")
    for name, plain, module in cases:
        plain(), module()  # warm up: caches, the thread pool, page faults of the first arrays
        runs = [(timed(plain), timed(module)) for _ in range(repetitions)]
        pw = statistics.median(r[0][0] for r in runs)
        mw = statistics.median(r[1][0] for r in runs)
        pc = statistics.median(r[0][1] for r in runs)
        mc = statistics.median(r[1][1] for r in runs)
        print(f"{name:44} {pw * 1e3:8.1f} ms {mw * 1e3:9.1f} ms {pc * 1e3:7.1f} ms "
              f"{mc * 1e3:8.1f} ms {mw / pw:5.2f}x")


if __name__ == "__main__":
    main()
