#pragma once
// The parameter window's controls: the optical parameters, the extended model, the graph
// selection, the plot size and the Draw and Redraw buttons. It shows a ParameterForm and reads
// one back, and says when the user changed something.

#include "InputChecks.h"
#include "ParameterForm.h"
#include "PlotLayout.h"

#include <QWidget>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace aberly {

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

signals:
    // A value or a choice changed (typed, put in, or computed): the input checks follow.
    void inputsChanged();
    // The user typed into a field or clicked a curve box.
    void userEdited();
    // Draw (false) or Redraw (true) was clicked.
    void drawClicked(bool redraw);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    void buildExtendedControls();
    // Widens the numeric fields to the 12 characters a file column holds and moves what stands
    // right of them.
    void fitNumberFields();
    void connectHandlers();
    void onVoltageChanged();

    int m_iDefocusSign = 0;
    // The exact numbers behind the unit fields' texts that Aberly wrote.
    decltype(ParameterForm::kept) m_kept;
    // The corrected-lens rows and the focus-spread setting the window was given (a file, a
    // graph), kept for the forms it gives until it has controls of its own for them.
    CorrectorAberrations m_corrector;
    FocusSpreadSetting m_focusSpread;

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
};

} // namespace aberly
