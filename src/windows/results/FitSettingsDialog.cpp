/*
 * Asks once for the fit settings of a batch of micrographs. The constructor fills a
 * FitSettingsForm from the prefill with the pixel size optional, and a hidden red label below it
 * shows why Fit was refused. accept() checks the form and keeps the dialog open on a problem.
 * settings() reads the form again and turns a pixel size that is not positive into 0. ask() runs
 * the dialog application-modal and writes the settings back only on Fit.
 */
#include "FitSettingsDialog.h"

#include "CtfFitter.h"
#include "FitSettingsForm.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace aberly {

FitSettingsDialog::FitSettingsDialog(int micrographs, const FitSettings& prefill, QWidget* parent)
    : QDialog(parent) {
    setWindowTitle(tr("Fit Micrographs"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(micrographs == 1
                                     ? tr("Fit the CTF of 1 micrograph with:")
                                     : tr("Fit the CTF of %1 micrographs with:").arg(micrographs),
                                 this));
    m_form = new FitSettingsForm(this);
    m_form->setPixelSizeOptional(true);
    m_form->setSettings(prefill);
    layout->addWidget(m_form);
    m_problem = new QLabel(this);
    m_problem->setObjectName(QStringLiteral("lblProblem"));
    m_problem->setWordWrap(true);
    m_problem->setStyleSheet(QStringLiteral("color: #b00000;"));
    m_problem->hide();
    layout->addWidget(m_problem);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(tr("Fit"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    // Wider than the layout asks for by the width of seven zeros in the dialog's font.
    setMinimumWidth(sizeHint().width() +
                    fontMetrics().horizontalAdvance(QStringLiteral("0000000")));
}

FitSettings FitSettingsDialog::settings() const {
    FitSettings s = m_form->settings();
    // Also catches NaN, since every comparison with NaN is false.
    if (!(s.pixelSize > 0))
        s.pixelSize = 0; // each micrograph's own
    return s;
}

void FitSettingsDialog::accept() {
    FitSettings s = m_form->settings();
    if (s.pixelSize < 0) {
        m_problem->setText(tr("The pixel size must be positive, or empty for each micrograph's "
                              "own."));
        m_problem->show();
        return;
    }
    // Zero or NaN is checked as 1 only here, so that fitSettingsProblem can judge the other
    // fields; settings() still returns 0 for it.
    if (!(s.pixelSize > 0))
        s.pixelSize = 1; // checked per micrograph once its own is known
    const QString problem = fitSettingsProblem(s);
    if (!problem.isEmpty()) {
        m_problem->setText(problem);
        m_problem->show();
        return;
    }
    QDialog::accept();
}

bool FitSettingsDialog::ask(QWidget* parent, int micrographs, FitSettings& settings) {
    FitSettingsDialog dialog(micrographs, settings, parent);
    dialog.setWindowModality(Qt::ApplicationModal);
    // Cancel, Escape or closing the dialog leaves the caller's settings as they were.
    if (dialog.exec() != QDialog::Accepted)
        return false;
    settings = dialog.settings();
    return true;
}

} // namespace aberly
