/*
 * A window for one micrograph: thumbnail, settings form, Fit and Cancel, progress, result text,
 * Use and Graph buttons, and its averaged power spectrum. open reads the file, fills the form and
 * draws the spectrum. startFit runs the fit on a QThread that reports back only through queued
 * calls, so m_power, m_result and the widgets change only on the window's thread. finishFit joins
 * the thread and passes a good result to showFit, which draws the fitted CTF² over the spectrum's
 * right half. showSavedFit does the same from a saved row. Closing cancels, and the destructor
 * waits for the worker.
 */
#include "MicrographWindow.h"

#include "CtfFitter.h"
#include "FitSettingsForm.h"
#include "FitSettingsMemory.h"
#include "MicrographFile.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace aberly {

namespace {

// The spectrum is always displayed at this side, whatever its box.
constexpr int kSpectrumSide = 512;
constexpr int kThumbnailSide = 200;

// Grey levels between the 1st and 99th percentiles of the values.
QImage greyPicture(const std::vector<float>& values, int width, int height) {
    // A copy, because nth_element reorders it while the pixels are read from values in their own
    // order.
    std::vector<float> sorted = values;
    if (sorted.empty())
        return {};
    // The ranks of the 1st and 99th percentiles. For 10 000 values lo is 100 and hi is 9 899; with
    // fewer than 100 values they are the minimum and the maximum.
    const size_t lo = sorted.size() / 100, hi = sorted.size() - 1 - sorted.size() / 100;
    std::nth_element(sorted.begin(), sorted.begin() + long(lo), sorted.end());
    const float a = sorted[lo];
    // This second partial sort works on the order the first left, and still puts the right value
    // at hi.
    std::nth_element(sorted.begin(), sorted.begin() + long(hi), sorted.end());
    // A flat image gives a span of 1 instead of a division by zero.
    const float b = sorted[hi] > a ? sorted[hi] : a + 1;
    QImage picture(width, height, QImage::Format_Grayscale8);
    for (int y = 0; y < height; ++y) {
        uchar* line = picture.scanLine(y);
        for (int x = 0; x < width; ++x) {
            // values must hold width × height entries, row by row.
            const float v = (values[size_t(y) * size_t(width) + size_t(x)] - a) / (b - a);
            // Values outside the percentile range clamp to black or white; adding 0.5 rounds to
            // the nearest level.
            line[x] = uchar(std::clamp(v, 0.f, 1.f) * 255.f + 0.5f);
        }
    }
    return picture;
}

} // namespace

MicrographWindow* MicrographWindow::open(const QString& path, const FitSettings& prefill,
                                         QString* error, QWidget* parent) {
    MicrographRead read = readMicrograph(path);
    if (!read.error.isEmpty()) {
        if (error)
            *error = read.error;
        return nullptr;
    }
    // An image whose shorter side is below kMinBox is rejected here, with its size in the error,
    // before any window is made.
    if (std::min(read.image.width, read.image.height) < kMinBox) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(
                path, tr("the image is %1 × %2 pixels, too small for a power spectrum")
                          .arg(read.image.width)
                          .arg(read.image.height));
        return nullptr;
    }
    // The window deletes itself when closed (WA_DeleteOnClose).
    auto* w = new MicrographWindow(path, std::move(read.image), parent);
    FitSettings s = prefill;
    // A pixel size carried by the file replaces the prefilled one.
    if (w->m_image.pixelSize > 0)
        s.pixelSize = w->m_image.pixelSize;
    // The form is filled before showSpectrum, because showSpectrum reads the pixel size from it.
    w->setSettings(s);
    w->showSpectrum();
    return w;
}

MicrographWindow::MicrographWindow(const QString& path, Micrograph image, QWidget* parent)
    : QMainWindow(parent), m_path(path), m_image(std::move(image)) {
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QFileInfo(path).fileName());
    auto* central = new QWidget(this);
    auto* row = new QHBoxLayout(central);
    auto* side = new QVBoxLayout;
    m_thumbnail = new QLabel(central);
    m_thumbnail->setFixedSize(kThumbnailSide, kThumbnailSide);
    m_thumbnail->setAlignment(Qt::AlignCenter);
    side->addWidget(m_thumbnail);
    m_form = new FitSettingsForm(central);
    side->addWidget(m_form);
    m_fit = new QPushButton(tr("Fit"), central);
    m_cancelButton = new QPushButton(tr("Cancel"), central);
    m_cancelButton->setEnabled(false);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_fit);
    buttons->addWidget(m_cancelButton);
    side->addLayout(buttons);
    m_progress = new QProgressBar(central);
    m_progress->setRange(0, 100);
    m_progress->setValue(0);
    side->addWidget(m_progress);
    m_resultText = new QLabel(central);
    m_resultText->setWordWrap(true);
    m_resultText->setTextInteractionFlags(Qt::TextSelectableByMouse);
    side->addWidget(m_resultText);
    m_useButton = new QPushButton(tr("Use these values"), central);
    m_useButton->setEnabled(false);
    side->addWidget(m_useButton);
    m_graphButton = new QPushButton(tr("Graph"), central);
    m_graphButton->setToolTip(tr("Draw the fit in a graph window with the spectrum's average "
                                 "along the fitted rings and the fit's correlation"));
    m_graphButton->setEnabled(false);
    side->addWidget(m_graphButton);
    side->addStretch(1);
    row->addLayout(side);
    m_spectrum = new QLabel(central);
    m_spectrum->setFixedSize(kSpectrumSide, kSpectrumSide);
    row->addWidget(m_spectrum);
    setCentralWidget(central);
    buildMenu();
    connect(m_fit, &QPushButton::clicked, this, &MicrographWindow::startFit);
    connect(m_cancelButton, &QPushButton::clicked, this, &MicrographWindow::cancelFit);
    connect(m_useButton, &QPushButton::clicked, this, [this] {
        // Use and Graph are enabled only by showFit. The lambdas still check that the callback is
        // set and the result has no error.
        if (m_use && m_result.error.isEmpty())
            m_use(m_result.ctf);
    });
    connect(m_graphButton, &QPushButton::clicked, this, [this] {
        if (m_graph && m_result.error.isEmpty())
            m_graph(m_result, m_fitSettings);
    });

    // The thumbnail: the image binned to at most kThumbnailSide on its longer side.
    const int bin = std::max(1, (std::max(m_image.width, m_image.height) + kThumbnailSide - 1) /
                                    kThumbnailSide);
    // For 4096 × 3000 the bin is (4096 + 199) / 200 = 21, which gives 195 × 142. The last column
    // and last 18 rows fall outside whole bins and are left out.
    const int tw = std::max(1, m_image.width / bin), th = std::max(1, m_image.height / bin);
    std::vector<float> small(size_t(tw) * size_t(th), 0.f);
    for (int y = 0; y < th * bin; ++y)
        for (int x = 0; x < tw * bin; ++x)
            small[size_t(y / bin) * size_t(tw) + size_t(x / bin)] += m_image.at(x, y);
    m_thumbnail->setPixmap(QPixmap::fromImage(greyPicture(small, tw, th)));
}

// The shared menus: Close (Ctrl+W) closes the window, Copy and the other Edit items act on the
// focused field, Quit and Help are the application's; opening and saving are the parameter
// window's.
void MicrographWindow::buildMenu() {
    for (MenuItem off : {MenuItem::Open, MenuItem::LoadImage, MenuItem::OpenMicrograph,
                         MenuItem::OpenResults, MenuItem::Save, MenuItem::SaveAs,
                         MenuItem::PageSetup, MenuItem::Print, MenuItem::Preferences})
        m_menu.setEnabled(off, false);
    m_menu.addHandler(MenuItem::Close, [this] { close(); });
    m_menu.install(this);
}

MicrographWindow::~MicrographWindow() {
    if (m_worker) {
        // The worker reads m_image and calls into this window, so it must end before they go. The
        // flag makes it stop early.
        m_cancel->store(true);
        m_worker->wait();
        delete m_worker;
    }
}

FitSettings MicrographWindow::settings() const {
    return m_form->settings();
}

void MicrographWindow::setSettings(const FitSettings& s) {
    m_form->setSettings(s);
}

// The spectrum centred, log-scaled; after a fit its right half shows the fitted CTF² out to the
// fit resolution (the data beyond it), faded to grey where its rings come closer than the
// spectrum's pixels can show.
void MicrographWindow::showSpectrum() {
    const int n = m_power.box;
    if (n <= 0) {
        const double px = m_form->settings().pixelSize;
        // With no spectrum yet, one is made with box 512 and, when the form has none, a pixel size
        // of 1, so a picture can be drawn before any fit. If this fails, nothing is drawn.
        const SpectrumResult s = averagedPowerSpectrum(m_image, 512, px > 0 ? px : 1.0);
        if (!s.error.isEmpty())
            return;
        m_power = s.spectrum;
    }
    const int box = m_power.box;
    const PowerSpectrum shown = backgroundSubtracted(m_power, std::max(7, box / 24));
    std::vector<float> values(size_t(box) * size_t(box));
    // Shifting by half the box puts index 0, the spectrum's origin, at the picture's centre. For a
    // box of 512, x 0 is read from 256 and x 256 from 0.
    for (int y = 0; y < box; ++y)
        for (int x = 0; x < box; ++x)
            values[size_t(y) * size_t(box) + size_t(x)] =
                shown.at((x + box / 2) % box, (y + box / 2) % box);
    // The centre (below the fitted range's low end) would swamp the grey scale.
    QImage picture = greyPicture(values, box, box);
    // The model is drawn only for a fit without error, made at this box, with a known pixel size,
    // since drawModelHalf maps pixels to spatial frequency through both.
    if (m_result.error.isEmpty() && m_result.box == box && m_result.pixelSize > 0)
        drawModelHalf(picture);
    // m_picture keeps the full-resolution picture; the label gets a copy scaled to kSpectrumSide.
    m_picture = picture;
    m_spectrum->setPixmap(QPixmap::fromImage(picture.scaled(
        kSpectrumSide, kSpectrumSide, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)));
}

void MicrographWindow::drawModelHalf(QImage& picture) const {
    const int box = picture.width();
    // Spatial frequency per pixel, in 1/Å. A box of 512 at 1 Å/pixel gives 1/512.
    const double step = 1.0 / (box * m_result.pixelSize);
    // With no fit resolution, kMax is 0 and only the centre pixel is drawn from the model.
    const double kMax = m_result.fitResolution > 0 ? 1 / m_result.fitResolution : 0;
    const CtfPhase& ctf = m_result.ctf;
    const CtfPhase::Polynomial p = ctf.polynomial();
    for (int y = 0; y < box; ++y) {
        uchar* line = picture.scanLine(y);
        // Only x from box/2 onward, the right half, is drawn; the left half keeps the data.
        for (int x = box / 2; x < box; ++x) {
            const double kx = (x - box / 2) * step, ky = (y - box / 2) * step;
            const double k2 = kx * kx + ky * ky;
            if (k2 > kMax * kMax)
                continue; // the data, beyond what the fit holds to
            // The rings' spacing along the radius, in the spectrum's pixels: π over the phase's
            // radial slope. Below two pixels the model's rings alias; from four on they are
            // drawn whole, faded between.
            const double k = std::sqrt(k2);
            // cos 2φ and sin 2φ of the pixel's azimuth. At the centre, φ = 0 is used.
            const double c2 = k > 0 ? (kx * kx - ky * ky) / k2 : 1,
                         s2 = k > 0 ? 2 * kx * ky / k2 : 0;
            // The absolute derivative in k of a2·k² + (ax·cos 2φ + ay·sin 2φ)·k² − b4·k⁴, built
            // from the polynomial's terms.
            const double slope =
                std::fabs(2 * k * (p.a2 + p.ax * c2 + p.ay * s2) - 4 * p.b4 * k2 * k);
            // A flat phase gives an effectively infinite spacing, so the model is drawn whole
            // there.
            const double spacing = slope > 0 ? M_PI / slope / step : 1e9;
            // A spacing of 2 pixels or less gives 0, 4 or more gives 1, and 3 gives 0.5.
            const double shown = std::clamp(spacing / 2 - 1, 0.0, 1.0);
            const double c = ctf.ctf(kx, ky);
            // Blends CTF², clamped to 0..1, toward mid grey as shown falls. At shown 0.5, a CTF²
            // of 1 is drawn as 0.75.
            const double model = shown * std::clamp(c * c, 0.0, 1.0) + (1 - shown) * 0.5;
            line[x] = uchar(model * 255 + 0.5);
        }
    }
}

void MicrographWindow::startFit() {
    // A second call while a fit is running does nothing.
    if (m_worker)
        return;
    const FitSettings s = settings();
    const QString problem = fitSettingsProblem(s);
    // Refused settings are reported in the result text, and nothing starts.
    if (!problem.isEmpty()) {
        m_resultText->setText(problem);
        return;
    }
    // Kept from the start, so the summary and the remembered settings are the ones fitted even if
    // the form is edited meanwhile.
    m_fitSettings = s;
    m_fit->setEnabled(false);
    m_cancelButton->setEnabled(true);
    m_useButton->setEnabled(false);
    m_graphButton->setEnabled(false);
    m_progress->setValue(0);
    m_resultText->setText(tr("Fitting…"));
    // A new flag for each fit. The worker holds its own copy of the pointer, which keeps the flag
    // alive.
    m_cancel = std::make_shared<std::atomic<bool>>(false);
    const std::shared_ptr<std::atomic<bool>> cancel = m_cancel;
    const Micrograph* image = &m_image;
    // The worker copies the settings but reads the image through a pointer, so m_image must not
    // change until finishFit has joined the thread.
    m_worker = QThread::create([this, s, cancel, image] {
        FitResult r;
        const SpectrumResult spectrum =
            averagedPowerSpectrum(*image, s.box, s.pixelSize, cancel.get());
        if (!spectrum.error.isEmpty()) {
            r.error = spectrum.error;
        } else {
            FitHooks hooks;
            hooks.cancel = cancel.get();
            hooks.progress = [this](double f) {
                // Queued onto the progress bar's thread, because widgets are touched only from the
                // GUI thread. The fraction becomes 0..100.
                QMetaObject::invokeMethod(m_progress, "setValue", Qt::QueuedConnection,
                                          Q_ARG(int, int(f * 100)));
            };
            r = fitCtf(spectrum.spectrum, s, hooks);
            if (r.error.isEmpty()) {
                // Posted before the finishFit call to the same object, so it runs first and
                // showSpectrum in showFit draws the spectrum that was fitted.
                QMetaObject::invokeMethod(
                    this, [this, spectrum] { m_power = spectrum.spectrum; }, Qt::QueuedConnection);
            }
        }
        // Errors and cancellation both come back through finishFit.
        QMetaObject::invokeMethod(
            this, [this, r] { finishFit(r); }, Qt::QueuedConnection);
    });
    m_worker->start();
}

void MicrographWindow::cancelFit() {
    if (m_cancel)
        m_cancel->store(true);
}

void MicrographWindow::finishFit(const FitResult& r) {
    if (m_worker) {
        // The worker may still be returning from its function after posting this call, so it is
        // waited for before it is deleted.
        m_worker->wait();
        delete m_worker;
        m_worker = nullptr;
    }
    m_fit->setEnabled(true);
    m_cancelButton->setEnabled(false);
    if (!r.error.isEmpty()) {
        // Storing the error result stops showSpectrum from drawing an earlier model. Use and Graph
        // stay disabled, as startFit left them.
        m_result = r;
        m_resultText->setText(r.error);
        m_progress->setValue(0);
    } else {
        m_progress->setValue(100);
        showFit(r, m_fitSettings);
        // The next micrograph opened starts from these settings.
        FitSettingsMemory::setLastFit(m_fitSettings);
    }
    emit fitFinished();
}

void MicrographWindow::showFit(const FitResult& r, const FitSettings& used) {
    m_result = r;
    m_fitSettings = used;
    QString text = tr("Defocus 1: %1 Å\nDefocus 2: %2 Å\nAzimuth: %3°\nPhase shift: %4°\n"
                      "Score: %5\nFit resolution: %6 Å")
                       .arg(r.ctf.defocus1, 0, 'f', 1)
                       .arg(r.ctf.defocus2, 0, 'f', 1)
                       .arg(r.ctf.azimuth * 180 / M_PI, 0, 'f', 2)
                       .arg(r.ctf.phaseShift * 180 / M_PI, 0, 'f', 1)
                       .arg(r.score, 0, 'f', 3)
                       .arg(r.fitResolution, 0, 'f', 2);
    if (r.aliasingFrom > 0)
        text += tr("\nWarning: the CTF's rings alias in the spectrum beyond %1 Å.")
                    .arg(r.aliasingFrom, 0, 'f', 2);
    text += tr("\nFitted with: %1").arg(FitSettingsForm::summary(used));
    m_resultText->setText(text);
    m_useButton->setEnabled(true);
    m_graphButton->setEnabled(true);
    // Redraws the spectrum with the model half taken from m_result.
    showSpectrum();
}

void MicrographWindow::showSavedFit(const FitResultsRow& row, const FitResult* fit) {
    // Nothing is shown for a row with an error or a defocus that is not positive, or before any
    // spectrum exists.
    if (!row.error.isEmpty() || !(row.defocus1 > 0) || m_power.box <= 0)
        return;
    FitSettings used = settings();
    if (row.pixelSize > 0 && row.pixelSize != used.pixelSize) { // the one it was fitted with
        used.pixelSize = row.pixelSize;
        // Through setSettings this also returns the preset combo to "as typed".
        setSettings(used);
    }
    FitResult r;
    if (fit && fit->error.isEmpty())
        r = *fit; // its profiles; the values below are the row's, as the table shows them
    // A fresh CTF is built from the form's microscope. The row supplies defocus, azimuth and phase
    // shift, with the angles converted from degrees to radians.
    r.ctf = CtfPhase::forMicroscope(used.voltage, used.cs, used.amplitudeContrast);
    r.ctf.defocus1 = row.defocus1;
    r.ctf.defocus2 = row.defocus2;
    r.ctf.azimuth = row.azimuth * M_PI / 180;
    r.ctf.phaseShift = row.phaseShift * M_PI / 180;
    r.score = row.score;
    r.fitResolution = row.fitResolution;
    // The current spectrum's box, so the box check in showSpectrum passes and the model is drawn
    // over it.
    r.box = m_power.box;
    // Falls back to the spectrum's own pixel size when the form has none.
    r.pixelSize = used.pixelSize > 0 ? used.pixelSize : m_power.pixelSize;
    m_progress->setValue(100);
    showFit(r, used);
}

void MicrographWindow::closeEvent(QCloseEvent* event) {
    // Sets the cancel flag, so the destructor that follows the close has less to wait for.
    cancelFit();
    QMainWindow::closeEvent(event);
}

} // namespace aberly
