/*
 * Builds the preferences window with fixed pixel geometry and keeps its controls and a
 * PreferenceModel working copy in step. The constructor loads the model from the parameter
 * window's form and display styles and writes it into the controls. It connects the series and
 * width lists only afterwards, and m_loading keeps the width list's change signal from writing
 * back while the dialog sets that list itself. Apply reads the controls into the model and refuses
 * a unit change the form can't take. Otherwise it inverts the defocus values when the sign changed
 * and hands display settings, sign and a unit-converted form to the parameter window.
 */
#include "PreferencesDialog.h"

#include "AppMenu.h"
#include "MsgBoxEx.h"
#include "ParameterWindow.h"
#include "Placed.h"
#include "PlotRenderer.h"
#include "UnitSwitching.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>

namespace aberly {

// The sample of the selected series: k + 1 one-pixel lines from x = 8 to 100 at y = 10 ...,
// inside a black outline; a click picks the series' colour.
class PreferencesDialog::SampleLine : public QWidget {
public:
    explicit SampleLine(PreferencesDialog* owner) : QWidget(owner), m_owner(owner) {}

protected:
    // Colour and width are read from the model on every paint, so update() after a model change is
    // enough to show it. Width code k draws k + 1 lines, capped at three: k = 1 draws y = 10 and
    // 11.
    void paintEvent(QPaintEvent*) override {
        const PreferenceModel::SeriesIndex s = m_owner->selectedSeries();
        const int colour = m_owner->m_model.colorOf(s);
        const int k = m_owner->m_model.widthOf(s);
        QPainter p(this);
        p.fillRect(rect(), Qt::white);
        p.setPen(Qt::black);
        p.drawRect(0, 0, width() - 1, height() - 1);
        p.setPen(IntToColor(colour));
        for (int i = 1; i <= k + 1 && i <= 3; ++i)
            p.drawLine(8, 9 + i, 100, 9 + i);
    }
    // A press anywhere on the sample opens the colour picker for the selected series.
    void mousePressEvent(QMouseEvent*) override { m_owner->colorSelect(); }

private:
    PreferencesDialog* m_owner;
};

namespace {

QLabel* rightLabel(QWidget* parent, const char* name, const QString& text, QRect r) {
    auto* l = placed<QLabel>(parent, name, r);
    l->setText(text);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return l;
}

} // namespace

// WA_DeleteOnClose has Qt delete the dialog once it closes, which is what frees the window showFor
// creates with new.
PreferencesDialog::PreferencesDialog(ParameterWindow* main) : QDialog(main), m_main(main) {
    setObjectName(QStringLiteral("PreferencesDialog"));
    setWindowTitle(tr("Preferences"));
    setAttribute(Qt::WA_DeleteOnClose);
    AppMenu::addCloseShortcut(this);
    QFont font = this->font();
    font.setPixelSize(12);
    setFont(font);
    resize(240, 354);
    setMinimumSize(240, 354);

    placed<QGroupBox>(this, "Frame3", {12, 12, 216, 108})->setTitle(tr(" Line property"));
    rightLabel(this, "Label1", tr("Line:"), {20, 34, 44, 20});
    m_cboSeries = placed<QComboBox>(this, "cboSeries", {68, 32, 128, 22});
    rightLabel(this, "Label2", tr("Color:"), {20, 60, 44, 20});
    m_picLine = new SampleLine(this);
    m_picLine->setObjectName(QStringLiteral("picLine"));
    m_picLine->setGeometry(68, 60, 128, 20);
    m_picLine->setCursor(Qt::PointingHandCursor);
    rightLabel(this, "Label3", tr("Width:"), {20, 88, 44, 20});
    m_cboWidth = placed<QComboBox>(this, "cboWidth", {68, 86, 128, 22});

    placed<QGroupBox>(this, "frameUnit", {12, 128, 216, 108})->setTitle(tr("Unit"));
    m_optAng = placed<QRadioButton>(this, "optAng", {24, 148, 180, 20});
    m_optAng->setText(tr("Angstrom"));
    m_optNm = placed<QRadioButton>(this, "optNm", {24, 176, 180, 20});
    m_optNm->setText(tr("nm"));
    m_mradBox = placed<QCheckBox>(this, "chkmrad", {24, 204, 196, 20});
    m_mradBox->setText(tr("Beam convergence in mrad"));
    // All four radio buttons share this dialog as parent, so by default they would exclude one
    // another. The two button groups make units and defocus sign separate choices.
    auto* units = new QButtonGroup(this);
    units->addButton(m_optAng);
    units->addButton(m_optNm);

    placed<QGroupBox>(this, "frameDefSign", {12, 248, 216, 52})
        ->setTitle(tr("Defocus sign(underfocus)"));
    m_plus = placed<QRadioButton>(this, "radioDefSign0", {33, 271, 66, 20});
    m_plus->setText(tr("plus"));
    m_minus = placed<QRadioButton>(this, "radioDefSign1", {105, 271, 81, 20});
    m_minus->setText(tr("minus"));
    auto* signs = new QButtonGroup(this);
    signs->addButton(m_plus);
    signs->addButton(m_minus);

    auto* cmdDefalt = placed<QPushButton>(this, "cmdDefalt", {12, 314, 64, 24});
    cmdDefalt->setText(tr("Default"));
    auto* cmdApply = placed<QPushButton>(this, "cmdApply", {88, 314, 64, 24});
    cmdApply->setText(tr("Apply"));
    auto* cmdClose = placed<QPushButton>(this, "cmdClose", {164, 314, 64, 24});
    cmdClose->setText(tr("Close"));
    // Without this, Enter in one of the lists could press one of these buttons as the dialog's
    // automatic default.
    for (QPushButton* b : {cmdDefalt, cmdApply, cmdClose})
        b->setAutoDefault(false);
    connect(cmdDefalt, &QPushButton::clicked, this, &PreferencesDialog::restoreDefaults);
    connect(cmdApply, &QPushButton::clicked, this, &PreferencesDialog::Apply);
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::close);

    // Opening sequence.
    m_loading = true;
    // The width list's index is the width code; each series item carries its series.
    m_cboWidth->addItems({tr("1 point"), tr("2 point"), tr("3 point")});
    // Each item carries its Series as data, so selectedSeries doesn't depend on the items' order.
    m_cboSeries->addItem(tr("sin"), int(Series::Sin));
    m_cboSeries->addItem(tr("cos"), int(Series::Cos));
    m_cboSeries->addItem(tr("Envelope"), int(Series::Envelope));
    m_cboSeries->setCurrentIndex(0);
    m_model.Load_Prefer_Data(m_main->form(), m_main->displaySettings().styles);
    writeControls();
    m_loading = false;
    showSelectedSeriesWidth();

    // Connected after the opening sequence, so the index changes made while filling the lists
    // trigger neither handler.
    connect(m_cboSeries, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_loading)
            showSelectedSeriesWidth();
    });
    connect(m_cboWidth, &QComboBox::currentIndexChanged, this, [this] {
        if (m_loading)
            return;
        keepSelectedSeriesWidth();
        showSelectedSeriesWidth();
    });
}

// The sign is set after construction, overriding whatever writeControls showed from the loaded
// model. exec blocks until the window closes, and the window then deletes itself.
void PreferencesDialog::showFor(ParameterWindow* main) {
    auto* window = new PreferencesDialog(main);
    window->initDefocusSign(main->GetDefocusSign());
    window->setWindowModality(Qt::WindowModal);
    window->exec();
}

void PreferencesDialog::initDefocusSign(int sign) {
    m_model.InitDefocusSign(sign);
    writeControls();
}

// When the series list has no current item, currentData is invalid and no series is selected.
PreferenceModel::SeriesIndex PreferencesDialog::selectedSeries() const {
    const QVariant series = m_cboSeries->currentData();
    if (!series.isValid())
        return std::nullopt;
    return Series(series.toInt());
}

void PreferencesDialog::readControls() {
    m_model.optAng = m_optAng->isChecked();
    m_model.optNm = m_optNm->isChecked();
    m_model.chkmrad = m_mradBox->isChecked();
    m_model.SetDefocusSign(m_minus->isChecked() ? 1 : 0);
}

void PreferencesDialog::writeControls() {
    m_optAng->setChecked(m_model.optAng);
    m_optNm->setChecked(m_model.optNm);
    m_mradBox->setChecked(m_model.chkmrad);
    (m_model.GetDefocusSign() ? m_minus : m_plus)->setChecked(true);
}

// m_loading hides this index change from the width handler, so the clamped display isn't written
// back. A stored code of 5 shows "3 point" and stays 5 in the model.
void PreferencesDialog::showSelectedSeriesWidth() {
    const PreferenceModel::SeriesIndex s = selectedSeries();
    if (s) {
        m_loading = true;
        m_cboWidth->setCurrentIndex(qBound(0, m_model.widthOf(s), 2));
        m_loading = false;
    }
    m_picLine->update();
}

// qMax turns the list's -1 (no current item) into width code 0.
void PreferencesDialog::keepSelectedSeriesWidth() {
    m_model.setWidth(selectedSeries(), qMax(0, m_cboWidth->currentIndex()));
}

// Only the styles and the angstrom and mrad flags are set on a default-constructed
// DisplaySettings.
void PreferencesDialog::applyDisplaySettings() {
    readControls();
    DisplaySettings settings;
    settings.styles = m_model.tmp;
    settings.units.angstrom = m_model.optAng;
    settings.units.mrad = m_model.chkmrad;
    m_main->setDisplaySettings(settings);
}

// A cancelled colour dialog returns an invalid colour and leaves the stored colour as it was; the
// sample is repainted either way.
void PreferencesDialog::colorSelect() {
    const QColor picked = QColorDialog::getColor(Qt::black, this, tr("Select a Color"));
    if (picked.isValid())
        m_model.setColor(selectedSeries(), PreferenceModel::ColorToInt(picked));
    showSelectedSeriesWidth();
}

// The form is converted from the last applied units to the chosen ones, and only then are the
// chosen units recorded as old. The next Apply therefore converts from there and not twice from
// the opening units.
void PreferencesDialog::applyData() {
    m_main->SetDefocusSign(m_model.GetDefocusSign());
    ParameterForm f = m_main->form();
    applyUnit(f, m_model.oldUnits, m_model.units());
    m_main->applyForm(f);
    m_main->checkInputs();
    m_model.oldUnits = m_model.units();
    applyDisplaySettings();
}

bool PreferencesDialog::Apply() {
    readControls();
    // A unit change that can't be made stops the whole Apply before anything is written.
    const QString refusal = unitChangeRefusal(m_main->form(), m_model.oldUnits, m_model.units());
    if (!refusal.isEmpty()) {
        showMessage(this, refusal);
        return false;
    }
    // Inverts only when the sign differs from the one last applied (or the one at opening).
    // Recording the new sign keeps a second Apply from inverting the values back.
    if (m_model.GetDefocusSign() != m_model.m_iDefocusSignOld) {
        m_main->InvertDefocusValue();
        m_model.m_iDefocusSignOld = m_model.GetDefocusSign();
    }
    applyDisplaySettings();
    showSelectedSeriesWidth();
    applyData();
    return true;
}

// writeControls comes first because Apply starts by reading the controls. When Apply refuses, the
// model keeps the defaults while the parameter window is left unchanged.
void PreferencesDialog::restoreDefaults() {
    m_model.setDefaults();
    writeControls();
    if (Apply())
        m_model.oldUnits = m_model.units();
}

} // namespace aberly
