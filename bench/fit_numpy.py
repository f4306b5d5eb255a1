#!/usr/bin/python3
"""The plain numpy/scipy pipeline a scientist would write for what `aberly --fit` does, timed on
the same micrograph: read a float MRC, average Hann-windowed half-overlapping 512² tile
periodograms, subtract a smoothed rotational background, search defocus on the rotational
average, refine defocus 1, defocus 2 and azimuth with Nelder-Mead on the 2D correlation, compute
the rotational averages, and write both files.

    python3 bench/fit_numpy.py MICROGRAPH.mrc [REPETITIONS]
"""
import os
import sys
import tempfile
import time

import numpy as np
import scipy.fft
import scipy.ndimage
import scipy.optimize


def read_mrc(path):
    header = np.fromfile(path, dtype="<i4", count=256)
    nx, ny, nz, mode = header[:4]
    assert mode == 2
    cell = np.fromfile(path, dtype="<f4", count=256)[10]
    ext = header[23]
    data = np.memmap(path, dtype="<f4", mode="r", offset=1024 + ext, shape=(nz, ny, nx))
    return np.asarray(data.sum(axis=0), dtype=np.float32), cell / header[7]


def wavelength(kv):
    e = kv / 510.99895
    return 0.0242631 / np.sqrt(e * (e + 2))


def fit(path, out, kv=300.0, cs_mm=2.7, w=0.07, box=512, res=(30.0, 5.0), dfr=(3000.0, 50000.0)):
    image, px = read_mrc(path)
    step = box // 2
    ys = list(range(0, image.shape[0] - box + 1, step))
    xs = list(range(0, image.shape[1] - box + 1, step))
    window = np.outer(np.hanning(box), np.hanning(box)).astype(np.float32)
    tiles = np.stack([image[y:y + box, x:x + box] for y in ys for x in xs])
    tiles = (tiles - tiles.mean(axis=(1, 2), keepdims=True)) * window
    power = (np.abs(scipy.fft.rfft2(tiles, workers=os.cpu_count())) ** 2).mean(axis=0)
    amp = np.sqrt(power)
    fy = scipy.fft.fftfreq(box, d=px)[:, None]
    fx = scipy.fft.rfftfreq(box, d=px)[None, :]
    k = np.sqrt(fx ** 2 + fy ** 2)
    r = np.rint(k * box * px).astype(int)
    counts = np.bincount(r.ravel())
    profile = np.bincount(r.ravel(), amp.ravel()) / np.maximum(counts, 1)
    background = scipy.ndimage.uniform_filter1d(profile, 21)
    sub = amp - background[r]
    lam = wavelength(kv)
    cs = cs_mm * 1e7
    psi = np.arctan(w / np.sqrt(1 - w * w))
    kmin, kmax = 1 / res[0], 1 / res[1]
    kb = np.arange(len(profile)) / (box * px)
    sel1 = (kb >= kmin) & (kb <= kmax)
    prof = (profile - background)[sel1]

    def chi(kk2, df):
        return np.pi * lam * df * kk2 - 0.5 * np.pi * cs * lam ** 3 * kk2 ** 2 + psi

    grid = np.arange(dfr[0], dfr[1], 100.0)
    scores = [np.corrcoef(prof, np.sin(chi(kb[sel1] ** 2, d)) ** 2)[0, 1] for d in grid]
    df0 = grid[int(np.argmax(scores))]
    sel = (k >= kmin) & (k <= kmax)
    kx, ky, data = np.broadcast_to(fx, k.shape)[sel], np.broadcast_to(fy, k.shape)[sel], sub[sel]
    theta = np.arctan2(ky, kx)
    k2 = kx ** 2 + ky ** 2

    def score(p):
        d1, d2, az = p
        df = 0.5 * (d1 + d2 + (d1 - d2) * np.cos(2 * (theta - az)))
        return -np.corrcoef(data, np.sin(chi(k2, df)) ** 2)[0, 1]

    best = min((scipy.optimize.minimize(score, [df0 + 200, df0 - 200, a], method="Nelder-Mead",
                                        options={"xatol": 0.5, "fatol": 1e-7})
                for a in (0.0, np.pi / 4, np.pi / 2, 3 * np.pi / 4)), key=lambda o: o.fun)
    d1, d2, az = best.x
    if d2 > d1:
        d1, d2, az = d2, d1, az + np.pi / 2
    fitted = np.sin(chi(kb ** 2, 0.5 * (d1 + d2))) ** 2
    with open(out, "w") as f:
        f.write("# numpy pipeline\n")
        f.write(f"1 {d1:.2f} {d2:.2f} {np.degrees(az) % 180:.2f} 0 {-best.fun:.6f} 0 0 0 0\n")
    np.savetxt(out.replace(".txt", "_avrot.txt"),
               np.vstack([kb, profile - background, profile - background, fitted,
                          np.zeros_like(kb), np.zeros_like(kb)]))
    return d1, d2, np.degrees(az) % 180


def main():
    path = sys.argv[1]
    repetitions = int(sys.argv[2]) if len(sys.argv) > 2 else 3
    out = os.path.join(tempfile.mkdtemp(), "fit.txt")
    times = []
    for _ in range(repetitions):
        start = time.perf_counter()
        result = fit(path, out)
        times.append(time.perf_counter() - start)
    print(f"numpy/scipy pipeline: median {np.median(times):.3f} s wall over {repetitions} runs "
          f"(defocus {result[0]:.1f} {result[1]:.1f} A, azimuth {result[2]:.2f} deg)")


if __name__ == "__main__":
    main()
