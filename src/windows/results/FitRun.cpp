/*
 * Fits a list of micrographs on a private thread pool and reports each result back on the object's
 * own thread. start queues one task per path. Each task checks the cancel flag, fits, then posts
 * report through a queued call, where the done and skipped counters grow and fitted and finished
 * are emitted. cancel only sets a flag, so tasks not yet begun report as skipped. The destructor
 * also sets the abort flag, drops queued tasks and waits for running ones.
 */
#include "FitRun.h"

#include "MicrographFit.h"

#include <QMetaObject>

#include <algorithm>

namespace aberly {

FitRun::FitRun(const QStringList& micrographs, const FitSettings& settings, QObject* parent)
    : QObject(parent), m_paths(micrographs), m_settings(settings),
      m_cancel(std::make_shared<std::atomic<bool>>(false)),
      m_abort(std::make_shared<std::atomic<bool>>(false)) {
    // One micrograph per thread of the pool; each fit's own threads share the cores with the
    // other fits running, so that together they don't oversubscribe them.
    const FitCoreShare share = shareCores(int(micrographs.size()));
    m_pool.setMaxThreadCount(share.atOnce);
    if (m_settings.threads <= 0)
        m_settings.threads = share.threadsEach;
}

FitRun::~FitRun() {
    // abort reaches running fits through their hooks. clear drops tasks not yet begun, and
    // waitForDone blocks until running tasks, which capture this, have returned.
    m_cancel->store(true);
    m_abort->store(true);
    m_pool.clear();
    m_pool.waitForDone();
}

void FitRun::start() {
    // A second start is ignored.
    if (m_started)
        return;
    m_started = true;
    // With no paths no report would ever reach total(). finished is therefore queued, so it
    // arrives once the event loop runs after start returns.
    if (m_paths.isEmpty()) {
        QMetaObject::invokeMethod(this, &FitRun::finished, Qt::QueuedConnection);
        return;
    }
    for (int i = 0; i < m_paths.size(); ++i) {
        const QString path = m_paths[i];
        // Each task gets its own copies of the path and settings and shares the two flags through
        // shared_ptr.
        const FitSettings settings = m_settings;
        const auto cancel = m_cancel;
        const auto abort = m_abort;
        m_pool.start([this, i, path, settings, cancel, abort] {
            if (cancel->load()) {
                QMetaObject::invokeMethod(
                    this, [this, i] { report(i + 1, {}, 0, {}, true); }, Qt::QueuedConnection);
                return;
            }
            double pixel = 0;
            FitResult fit;
            const FitResultsRow row = fitMicrograph(path, settings, abort.get(), &pixel, &fit);
            QMetaObject::invokeMethod(
                this, [this, i, row, pixel, fit] { report(i + 1, row, pixel, fit, false); },
                Qt::QueuedConnection);
        });
    }
}

void FitRun::cancel() {
    m_cancel->store(true);
}

void FitRun::report(int number, const FitResultsRow& row, double pixelSize, const FitResult& fit,
                    bool skipped) {
    if (skipped)
        ++m_skipped;
    else {
        ++m_done;
        emit fitted(number, row, pixelSize, fit);
    }
    // Five paths with three done and two skipped give finished.
    if (m_done + m_skipped == total())
        emit finished();
}

FitResultsRow FitRun::fitMicrograph(const QString& path, const FitSettings& settings,
                                    const std::atomic<bool>* abort, double* pixelSize,
                                    FitResult* fit) {
    MicrographFitHooks hooks;
    // This text becomes the row's error when the file has no pixel size and the settings give
    // none.
    hooks.noPixelSize = tr("the file gives no pixel size: give it in the fit settings");
    hooks.cancel = abort;
    const MicrographFit fitted = aberly::fitMicrograph(path, settings, hooks);
    if (pixelSize)
        *pixelSize = fitted.pixelSize;
    if (fit)
        *fit = fitted.micrograph.result;
    return fitResultsRow(fitted.micrograph);
}

} // namespace aberly
