#pragma once
// The preferences window: colour and width of each series, the length unit, beam convergence
// in mrad and the defocus sign convention. It edits a working copy; Apply and Default make it the
// parameter window's display settings and convert the parameter window to the chosen unit.

#include "AppMenu.h"
#include "PreferenceModel.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QRadioButton;

namespace aberly {

class ParameterWindow;

class PreferencesDialog : public QDialog {
    Q_OBJECT
public:
    explicit PreferencesDialog(ParameterWindow* main);

    // Opens the window modally over the parameter window.
    static void showFor(ParameterWindow* main);

    const PreferenceModel& model() const { return m_model; }
    // Selects the sign convention in force and remembers it as the one at opening.
    void initDefocusSign(int sign);
    // Applies the working copy; false (after a message, with nothing changed) when the unit
    // change can't be made.
    bool Apply();
    void restoreDefaults();
    // Asks for the selected series' colour (starting from black) and stores it.
    void colorSelect();

private:
    class SampleLine;
    void showSelectedSeriesWidth();
    void keepSelectedSeriesWidth();
    void applyDisplaySettings();
    void readControls();
    void writeControls();
    void applyData();
    PreferenceModel::SeriesIndex selectedSeries() const;

    ParameterWindow* m_main;
    PreferenceModel m_model;
    QComboBox* m_cboSeries;
    QComboBox* m_cboWidth;
    SampleLine* m_picLine;
    QRadioButton* m_optAng;
    QRadioButton* m_optNm;
    QCheckBox* m_mradBox;
    QRadioButton* m_plus;
    QRadioButton* m_minus;
    bool m_loading = false;
};

} // namespace aberly
