#pragma once
// The parameter window's "Aberrations" group: a row for each aberration of a corrected lens
// (the aberration table's rows after C1, A1, C3 and C5), entered in Krivanek's or Haider's
// notation, and the inputs that compute the defocus spread from Cc.

#include "CorrectorAberrations.h"

#include <QHash>
#include <QWidget>

#include <vector>

class QButtonGroup;
class QCheckBox;
class QLabel;
class QLineEdit;
class QRadioButton;

namespace aberly {

class NumEditField;

class AberrationGroup : public QWidget {
    Q_OBJECT
public:
    // fieldWidth: the width of a number field (twelve characters).
    AberrationGroup(QWidget* parent, int fieldWidth);

    // The rows' values in Krivanek's notation, magnitudes in Angstrom; the exact numbers the
    // group wrote while its fields show what it wrote, else what the fields read as.
    CorrectorAberrations corrector() const;
    // The focus-spread inputs, the voltage given in kV.
    FocusSpreadSetting focusSpread(double kilovolts) const;
    // Writes values into the fields without running the handlers; the numbers stay behind the
    // texts.
    void setValues(const CorrectorAberrations& corrector, const FocusSpreadSetting& spread);

    // Haider's notation in the magnitude fields (B2 = C21 / 3, ...) instead of Krivanek's.
    bool haiderNotation() const;
    void setHaiderNotation(bool haider);

    // The length unit of the rows that follow the window's unit setting (Angstrom or nm); the
    // numbers stay, their texts follow.
    void setLengthUnit(bool angstrom);

    // Why the values typed can't be drawn, naming the value as its field shows it and its
    // range; empty when they can.
    QString refusal() const;

    // Says beside the focus-spread inputs why they give no defocus spread (empty: they give one).
    void showFocusSpreadProblem(const QString& problem);

    // The fields in the order Tab passes through them.
    QList<QWidget*> tabOrder() const;

signals:
    // A value or a choice changed (typed or put in).
    void valuesChanged();
    // The user typed into a field or clicked a choice.
    void userEdited();

private:
    struct Kept {
        QString text; // what the group wrote; any other text is the user's own number
        double value = 0;
    };
    struct Row {
        Aberration id;
        QLabel* name = nullptr;
        QLabel* otherName = nullptr;
        NumEditField* magnitude = nullptr;
        QLabel* unit = nullptr;
        NumEditField* azimuth = nullptr; // null for a round row
    };

    // The magnitude field's scale: Angstrom per unit of the number it shows.
    double magnitudeScale(const Row& r) const;
    double number(const NumEditField* field, double scale) const;
    void write(NumEditField* field, double value, double scale);
    void writeRows(const CorrectorAberrations& c);
    void showNotation();
    void showWidths();

    std::vector<Row> m_rows;
    bool m_haider = false;  // the notation the magnitude fields show
    bool m_angstrom = true; // the length unit of the rows that follow the unit setting
    QHash<const NumEditField*, Kept> m_kept;
    QRadioButton* optKrivanek = nullptr;
    QRadioButton* optHaider = nullptr;
    QCheckBox* chkFromCc = nullptr;
    NumEditField* txtCc = nullptr;
    NumEditField* txtEnergySpread = nullptr;
    NumEditField* txtVoltageRipple = nullptr;
    NumEditField* txtCurrentRipple = nullptr;
    QLabel* lblEnergySpreadU = nullptr;
    QLabel* lblVoltageRippleU = nullptr;
    QLabel* lblCurrentRippleU = nullptr;
    QRadioButton* optFwhm = nullptr;
    QRadioButton* optSigma = nullptr;
    QLabel* lblCcProblem = nullptr;
};

} // namespace aberly
