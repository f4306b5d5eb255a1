#pragma once
// Fits many micrographs off the interface thread: a pool of threads, each fitting one micrograph
// at a time (read, spectrum, fit), each result handed to the interface thread as it finishes.
// Cancel starts no further micrograph; destroying the run also stops the fits under way and
// waits for them.

#include "FitResultsFile.h"
#include "FitSettings.h"

#include <QObject>
#include <QStringList>
#include <QThreadPool>

#include <atomic>
#include <memory>

namespace aberly {

class FitRun : public QObject {
    Q_OBJECT
public:
    FitRun(const QStringList& micrographs, const FitSettings& settings, QObject* parent = nullptr);
    ~FitRun() override;

    void start();
    void cancel();
    int total() const { return int(m_paths.size()); }
    int done() const { return m_done; }
    bool isRunning() const { return m_started && m_done + m_skipped < total(); }
    bool wasCancelled() const { return m_cancel->load(); }

    // One micrograph fitted, or not (row.error says why), as the core's FitJob does it.
    // pixelSize, when given, receives the pixel size used (Å; 0 when none was known); fit, the
    // whole fit with its profiles.
    static FitResultsRow fitMicrograph(const QString& path, const FitSettings& settings,
                                       const std::atomic<bool>* abort = nullptr,
                                       double* pixelSize = nullptr, FitResult* fit = nullptr);

signals:
    // number: the micrograph's place in the list, from 1; pixelSize: the one used (Å); fit: the
    // whole fit (its profiles for the micrograph window's Graph).
    void fitted(int number, const aberly::FitResultsRow& row, double pixelSize,
                const aberly::FitResult& fit);
    void finished();

private:
    void report(int number, const FitResultsRow& row, double pixelSize, const FitResult& fit,
                bool skipped);

    QStringList m_paths;
    FitSettings m_settings;
    std::shared_ptr<std::atomic<bool>> m_cancel; // no further micrograph is started
    std::shared_ptr<std::atomic<bool>> m_abort;  // the fits under way stop too
    QThreadPool m_pool;
    bool m_started = false;
    int m_done = 0, m_skipped = 0;
};

} // namespace aberly
