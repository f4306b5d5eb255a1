#pragma once
// The parameter window's controls: the optical parameters, the extended model, the graph
// selection, the plot size and the Draw and Redraw buttons. It shows a ParameterForm and reads
// one back, and says when the user changed something.

#include "InputChecks.h"
#include "ParameterForm.h"
#include "PlotLayout.h"

#include <QWidget>

#include <array>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace aberly {

class AberrationGroup;
class NumEditField;

class ParameterPanel : public QWidget {
    Q_OBJECT
public:
    explicit ParameterPanel(QWidget* parent);

    // The controls' state as plain values (the window title included), and writing such a
    // state back without running the handlers; the caller runs the checks it needs.
    ParameterForm form() const;
    void applyForm(const ParameterForm& form);
    // Shows the verdict of the input checks on the buttons and the envelope box.
    void applyButtons(const ParameterForm& f, const ButtonStates& b);

    void setEnvelopeChecked(bool checked);
    int defocusSign() const { return m_iDefocusSign; }
    void setDefocusSign(int sign) { m_iDefocusSign = sign; }
    double defocusValue() const;
    void setDefocusValue(double value);
    // Writes corrected sizes without running the size fields' handlers.
    void applySizeCorrection(const SizeCorrection& c);

    // What the window composes with the controls: the size guard, the wait cursor, the focus.
    QLineEdit* heightField() const { return txtHeight; }
    QLineEdit* widthField() const { return txtWidth; }
    QPushButton* drawButton() const { return cmdDraw; }
    QPushButton* redrawButton() const { return cmdRedraw; }
    QLineEdit* titleField() const { return txtTitle; }

    // The "Aberrations" group below the others: shown or not (the panel grows by its height).
    bool aberrationsShown() const;
    void setAberrationsShown(bool shown);
    // Why the aberrations or the focus-spread inputs typed can't be drawn; empty when they can.
    QString aberrationRefusal() const;

    // The unit setting the fields are given in; the unit labels show it, translated.
    UnitSetting units() const { return m_units; }
    void showUnits(UnitSetting units);

signals:
    // A value or a choice changed (typed, put in, or computed): the input checks follow.
    void inputsChanged();
    // The user typed into a field or clicked a curve box.
    void userEdited();
    // Draw (false) or Redraw (true) was clicked.
    void drawClicked(bool redraw);
    // The panel's size changed (the aberrations group opened or closed).
    void resized();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // A new translator: the unit labels are written again in its words.
    void changeEvent(QEvent* event) override;

private:
    void buildControls();
    void buildExtendedControls();
    // Widens the numeric fields to the 12 characters a file column holds and moves what stands
    // right of them.
    void fitNumberFields();
    void connectHandlers();
    void onVoltageChanged();
    void buildAberrationGroup();
    // While the defocus spread comes from Cc: the field shows it (read only), else it is the
    // user's again.
    void showComputedSpread();

    int m_iDefocusSign = 0;
    UnitSetting m_units{true, false};
    // The unit fields' values as last given to the panel (by UnitField): a field that still
    // shows its value's text stands for that value, exact in its own units.
    std::array<FormValue, kUnitFieldCount> m_given;
    // The field's value: the one given while the field shows its text, else what it shows, read.
    FormValue readField(const NumEditField* field, UnitField which) const;

    QLineEdit* txtTitle = nullptr;
    NumEditField* txtSph = nullptr;
    NumEditField* txtFifthSphAbe = nullptr;
    NumEditField* txtDefocV = nullptr;
    NumEditField* txtDefocS = nullptr;
    NumEditField* txtBeam = nullptr;
    NumEditField* txtAcc = nullptr;
    NumEditField* txtAper = nullptr;
    QLineEdit* txtHeight = nullptr;
    QLineEdit* txtWidth = nullptr;
    QLabel* lblWaveLength = nullptr;
    QLabel* lblDefocVU = nullptr;
    QLabel* lblDefocSU = nullptr;
    QLabel* lblBeamU = nullptr;
    QLabel* lblAperU = nullptr;
    QLabel* lblWaveLengthU = nullptr;
    QCheckBox* chkSin = nullptr;
    QCheckBox* chkCos = nullptr;
    QCheckBox* chkEnv = nullptr;
    QCheckBox* chkEf = nullptr;
    QCheckBox* chkEs = nullptr;
    QPushButton* cmdDraw = nullptr;
    QPushButton* cmdRedraw = nullptr;
    // The extended model, in their own group right of the others.
    NumEditField* txtAmpContrast = nullptr;
    NumEditField* txtPhaseShift = nullptr;
    NumEditField* txtBfactor = nullptr;
    NumEditField* txtAstigAmp = nullptr;
    NumEditField* txtAstigAngle = nullptr;
    QLabel* lblBfactorU = nullptr;
    QLabel* lblAstigAmpU = nullptr;
    QCheckBox* chkEB = nullptr;
    // The corrected lens's aberrations and the focus spread from Cc, opened by the toggle.
    QToolButton* cmdAberrations = nullptr;
    AberrationGroup* m_aberrations = nullptr;
    int m_closedHeight = 0;
};

} // namespace aberly
