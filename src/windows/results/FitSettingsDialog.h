#pragma once
// Asks the fit settings once for many micrographs, in the micrograph window's fields; an empty
// pixel size takes each micrograph's own.

#include "FitSettings.h"

#include <QDialog>

class QLabel;

namespace aberly {

class FitSettingsForm;

class FitSettingsDialog : public QDialog {
    Q_OBJECT
public:
    FitSettingsDialog(int micrographs, const FitSettings& prefill, QWidget* parent = nullptr);
    FitSettings settings() const;

    // Asks; false when cancelled.
    static bool ask(QWidget* parent, int micrographs, FitSettings& settings);

public slots:
    void accept() override;

private:
    FitSettingsForm* m_form = nullptr;
    QLabel* m_problem = nullptr;
};

} // namespace aberly
