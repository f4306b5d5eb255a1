# aberly.fit_many and its helpers: compiled into the module and run in its namespace at import,
# so that these functions are the module's own (aberly._fit_task is what Dask's workers
# import by name). Dask schedules; nothing here decides where a fit runs.
import concurrent.futures as _futures
import os as _os


def _fit_or_error(path, **settings):
    """aberly.fit, or {"file": path, "error": message} when the micrograph is not fitted."""
    try:
        return fit(path, **settings)
    except (OSError, ValueError, MemoryError) as e:
        return {"file": _os.fsdecode(path), "error": str(e)}


def _fit_task(path, **settings):
    """One Dask task: _fit_or_error with the threads the worker's environment allows a fit.
    Dask's nanny starts its worker processes with OMP_NUM_THREADS=1 (one core per task slot);
    a facility that gives each task several cores says so there too."""
    try:
        threads = int(_os.environ.get("OMP_NUM_THREADS", ""))
    except ValueError:
        threads = 0
    return _fit_or_error(path, threads=threads if threads > 0 else None, **settings)


def _failure_text(exception):
    text = str(exception)
    return text if text else type(exception).__name__


def fit_many(paths, *, pixel=None, voltage, cs, amplitude_contrast=0.07, phase_shift=False,
             resolution=(30, 5), defocus=(3000, 50000), box=512, restrain_astigmatism=None,
             client=None, txt=None, star=None):
    """Fits the CTF of many micrographs: a list of aberly.fit's dicts, in the order given.

    The keywords up to restrain_astigmatism are those of aberly.fit, the same for every
    micrograph (checked once, before any fit: a bad one raises ValueError). A micrograph that
    can't be read or fitted gives {"file": path, "error": message} in its place; the others go
    on.

    Without a client the fits run on this machine's cores, several at a time, each on its
    share of the cores. With a dask.distributed Client every micrograph is one task,
    client.map(aberly._fit_task, ...), on the cluster's workers (which must import this
    same module: PYTHONPATH or the installed package), and the results are gathered in order;
    a fit there takes OMP_NUM_THREADS threads (Dask's nanny sets 1) or, unset, one per core;
    a task lost with its worker gives an error entry too. A LocalCluster, or dask-jobqueue's
    SLURMCluster or PBSCluster behind Client(cluster): the same call.

    txt= and star= write the results as `aberly --fit OUT.txt --star OUT.star` writes them
    (Aberly's summary text, RELION's star file), each whole or not at all; a file that can't
    be written raises OSError after the fits.
    """
    settings = dict(pixel=pixel, voltage=voltage, cs=cs, amplitude_contrast=amplitude_contrast,
                    phase_shift=phase_shift, resolution=resolution,
                    defocus=defocus, box=box,
                    restrain_astigmatism=restrain_astigmatism)
    _check_fit_settings(**settings)
    if isinstance(paths, (str, bytes)) or hasattr(paths, "__fspath__"):
        paths = [paths]
    paths = [_os.fsdecode(p) for p in paths]
    if client is None:
        results = _fit_here(paths, settings)
    else:
        results = _fit_on(client, paths, settings)
    for path in (txt, star):
        if path is not None:
            _write_results(_os.fsdecode(path), results, settings)
    return results


def _fit_here(paths, settings):
    if not paths:
        return []
    cores = _cores()
    parallel = max(1, min(len(paths), cores))
    # Each fit's own steps take its share of the cores, so that together they don't ask for
    # more threads than there are cores.
    threads = max(1, cores // parallel)
    pool = _futures.ThreadPoolExecutor(max_workers=parallel)
    try:
        return list(pool.map(lambda p: _fit_or_error(p, threads=threads, **settings), paths))
    finally:
        # Interrupted (Ctrl+C), the fits not yet begun are dropped; those running end.
        pool.shutdown(wait=True, cancel_futures=True)


def _cores():
    try:
        return len(_os.sched_getaffinity(0))
    except (AttributeError, OSError):
        return _os.cpu_count() or 1


def _fit_on(client, paths, settings):
    import distributed

    # pure=False: a micrograph listed twice is fitted twice, as the command line does.
    tasks = client.map(_fit_task, paths, pure=False, **settings)
    try:
        distributed.wait(tasks)
    except BaseException:
        # Interrupted: the cluster stops working for this call.
        client.cancel(tasks)
        raise
    done = [t for t in tasks if t.status == "finished"]
    values = iter(client.gather(done))
    results = []
    for path, task in zip(paths, tasks):
        if task.status == "finished":
            results.append(next(values))
        else:
            results.append({"file": path, "error": "%s: %s" % (path, _failure_text(task.exception()))})
    return results
