#pragma once
// The micrograph window: a thumbnail of the image and, large, its power spectrum; the fit settings
// (prefilled from the header and the parameter window); Fit, run off the interface thread with a
// progress bar and Cancel; the result, the spectrum shown half data, half fitted model; and
// "Use these values", which hands the fit to the parameter window.

#include "AppMenu.h"
#include "FitResult.h"
#include "FitResultsFile.h"
#include "FitSettings.h"
#include "FittedParameters.h"
#include "Micrograph.h"
#include "PowerSpectrum.h"

#include <QImage>
#include <QMainWindow>

#include <atomic>
#include <functional>
#include <memory>

class QLabel;
class QProgressBar;
class QPushButton;
class QThread;

namespace aberly {

class FitSettingsForm;

class MicrographWindow : public QMainWindow {
    Q_OBJECT
public:
    // Reads the file; returns null after showing nothing when it can't be read (error says why).
    static MicrographWindow* open(const QString& path, const FitSettings& prefill, QString* error,
                                  QWidget* parent = nullptr);
    ~MicrographWindow() override;

    // Where "Use these values" sends the fit (the parameter window).
    void setUseValues(std::function<void(const CtfPhase&)> use) { m_use = std::move(use); }
    // Where "Graph" sends the fit and the settings it was made with (the parameter window, which
    // draws it with its averages).
    void setShowGraph(std::function<void(const FitResult&, const FitSettings&)> show) {
        m_graph = std::move(show);
    }

    FitSettings settings() const;
    void setSettings(const FitSettings& s);
    const FitResult& result() const { return m_result; }
    // The spectrum's picture, one pixel per frequency: the data, and after a fit its model half.
    const QImage& spectrumPicture() const { return m_picture; }
    bool isFitting() const { return m_worker != nullptr; }

    // Shows a fit made with the settings used: its values and those settings, the model half of
    // the spectrum, and "Use these values" and "Graph" enabled.
    void showFit(const FitResult& result, const FitSettings& used);

    // A results row of this micrograph (a fit made before, with the settings the window shows):
    // shown as showFit shows a fit; a row without a fit changes nothing. fit, when given, is the
    // whole fit the row was written from, whose profiles Graph overlays; a file's row has none,
    // and Graph draws the fit without them.
    void showSavedFit(const FitResultsRow& row, const FitResult* fit = nullptr);

public slots:
    void startFit();
    void cancelFit();

signals:
    void fitFinished();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    MicrographWindow(const QString& path, Micrograph image, QWidget* parent);
    void buildMenu();
    void showSpectrum();
    // The fitted CTF² over the right half of the spectrum's picture.
    void drawModelHalf(QImage& picture) const;
    void finishFit(const FitResult& result);

    AppMenu m_menu;
    QString m_path;
    Micrograph m_image;
    PowerSpectrum m_power;
    FitResult m_result;
    std::function<void(const CtfPhase&)> m_use;
    std::function<void(const FitResult&, const FitSettings&)> m_graph;
    FitSettings m_fitSettings; // those of the fit running or shown
    std::shared_ptr<std::atomic<bool>> m_cancel;
    QThread* m_worker = nullptr;

    QLabel* m_thumbnail = nullptr;
    QLabel* m_spectrum = nullptr;
    FitSettingsForm* m_form = nullptr;
    QPushButton* m_fit = nullptr;
    QPushButton* m_cancelButton = nullptr;
    QPushButton* m_useButton = nullptr;
    QPushButton* m_graphButton = nullptr;
    QProgressBar* m_progress = nullptr;
    QLabel* m_resultText = nullptr;
    QImage m_picture; // the spectrum as shown, one pixel per frequency
};

} // namespace aberly
