#pragma once
// The parameter window: where the user types the optical parameters, picks the curves and the
// plot size, and draws. It drives one graph window at a time (frmNumber) and owns the registry
// of graph windows.

#include "AppMenu.h"
#include "GraphRegistry.h"
#include "InputChecks.h"
#include "ParameterForm.h"
#include "PlotRenderer.h"

#include <QMainWindow>

#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class NumEditField;
class frmOrigin;

class frmCTFmain : public QMainWindow {
    Q_OBJECT
public:
    // What the window asks of the rest of the application.
    struct Services {
        std::function<void(const QString& path)> openDocument; // a dropped file
        std::function<void()> loadImage;
        std::function<void()> preferences;
    };

    explicit frmCTFmain(QWidget* parent = nullptr);
    ~frmCTFmain() override;

    void setServices(Services services) { m_services = std::move(services); }
    void setFolders(const QString& dataFolder, const QString& resourcesFolder);
    QString dataFolder() const { return m_dataFolder; }
    QString resourcesFolder() const { return m_resourcesFolder; }

    // The window's state as plain values, and writing such a state back into the controls.
    ParameterForm form() const;
    void applyForm(const ParameterForm& form);

    // Draw and Redraw.
    void NewDraw();
    void ReDraw();
    void CloseAllGraph();
    void Wsizechk();
    void wsizechk_height();
    void wsizechk_width();

    // Defocus sign convention (0 plus, 1 minus) and the defocus value.
    int GetDefocusSign() const { return m_iDefocusSign; }
    void SetDefocusSign(int sign) { m_iDefocusSign = sign; }
    double GetDefocusValue() const;
    void SetDefocusValue(double value);
    void InvertDefocusValue();

    int frmNumber() const { return m_frmNumber; }
    void SetfrmNumber(int n) { m_frmNumber = n; }
    GraphRegistry& View() { return m_view; }
    int cntfrm() const { return m_view.cntfrm(); }

    // Input checks on the window's controls.
    void nullchk();
    void selectChk();

    // The transfer between this window and a graph window.
    void tmpSave(frmOrigin* graph);
    void tmpLoad(frmOrigin* graph);

    // What a graph's drawing needs from this window, and its size corrections.
    DrawInputs drawInputs() const;
    void applySizeCorrection(const SizeCorrection& c);

    // The closing sequence of a graph window after its close was allowed.
    void graphClosed(frmOrigin* graph);
    // True while the platform quits the whole application (graph windows then refuse).
    bool isQuitting() const { return m_quitting; }
    void setQuitting(bool quitting) { m_quitting = quitting; }

    // Parameter files.
    bool OpenDataFile(const QString& path = QString());
    void SaveDataFile(bool saveInPlace, int graphNumber);
    QString projectFile() const { return m_projectFile; }
    QString defaultCtfFile() const;

    // The main screen's size, read afresh at every check.
    static QSize screenSize();

signals:
    // A graph window was closed and the later ones renumbered.
    void graphsChanged();

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void buildControls();
    void buildMenu();
    void connectHandlers();
    void filterSizeField(QLineEdit* field);
    void onVoltageChanged();
    void runChecks(bool selectFirst);
    void applyButtons(const ParameterForm& f, const ButtonStates& b);
    void drawCommand(bool redraw);
    bool closeRequestAllowed();
    void Moveform(frmOrigin* graph);
    // False, after a message naming the value, when the captured values can't be drawn.
    bool drawableValues(frmOrigin* graph);
    bool writeParameterFile(const QString& path, int graphNumber);
    void setTiedFile(const QString& path);

    AppMenu m_menu;
    Services m_services;
    GraphRegistry m_view;
    QString m_dataFolder;
    QString m_resourcesFolder;
    QString m_projectFile;
    int m_frmNumber = 0;
    int m_iDefocusSign = 0;
    bool m_quitting = false;
    bool m_inSizeCheck = false;
    bool m_filtering = false;

public:
    // Controls, named as the rest of the application knows them.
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
};
