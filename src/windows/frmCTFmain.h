#pragma once
// The parameter window: where the user types the optical parameters, picks the curves and the
// plot size, and draws. It drives one graph window at a time (frmNumber) and owns the registry
// of graph windows.

#include "AppMenu.h"
#include "DisplaySettings.h"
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

    // The input checks on the window's controls: Draw is enabled while a curve is chosen and
    // every required value is present, Redraw in addition while the window drives an open graph
    // and shows that graph's values (or the user's own edits of them). Every path that enables
    // a button runs this one check; the two names are those the other windows call it by.
    void checkInputs();
    void nullchk() { checkInputs(); }
    void selectChk() { checkInputs(); }

    // The transfer between this window and a graph window.
    void tmpSave(frmOrigin* graph);
    void tmpLoad(frmOrigin* graph);

    // The display settings the next Draw takes, and that Save writes while no graph is driven.
    const DisplaySettings& displaySettings() const { return m_settings; }
    void setDisplaySettings(const DisplaySettings& settings) { m_settings = settings; }
    // True while the values shown without a driven graph are those of the file the window is
    // tied to (Save then writes in place).
    bool formSaved() const { return m_formSaved; }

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
    // The room a graph window's content has on the main screen's available area, read afresh at
    // every check: opened at the first place of the cascade, with its frame and menu bar.
    QSize graphContentArea() const;
    // Where the window placed after c open graphs goes (its content's top-left corner).
    static QPoint cascadePlace(int c) { return QPoint(30 * c + 7, 30 * c + 80); }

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
    void buildExtendedControls();
    void buildMenu();
    void connectHandlers();
    void filterSizeField(QLineEdit* field);
    void onVoltageChanged();
    void userEdited();
    void sizeFieldLeft(QLineEdit* field, Qt::FocusReason reason);
    void scheduleSizeChecks(Qt::FocusReason reason);
    void runPendingSizeChecks();
    void applyButtons(const ParameterForm& f, const ButtonStates& b);
    void drawCommand(bool redraw);
    bool closeRequestAllowed();
    void Moveform(frmOrigin* graph);
    // False, after a message naming the value (and its range), when the captured values can't
    // be drawn.
    bool drawableValues(frmOrigin* graph);
    bool writeParameterFile(const QString& path, int graphNumber);
    // Whether the set Save writes for graph n (this window's own when that place is empty) is
    // tied to its file, and marking it so.
    bool savedInPlace(int graphNumber) const;
    void markSaved(int graphNumber);
    void setTiedFile(const QString& path);

    AppMenu m_menu;
    Services m_services;
    GraphRegistry m_view;
    DisplaySettings m_settings;
    bool m_formSaved = false;
    QString m_dataFolder;
    QString m_resourcesFolder;
    QString m_projectFile;
    int m_frmNumber = 0;
    int m_iDefocusSign = 0;
    bool m_quitting = false;
    bool m_inSizeCheck = false;
    bool m_filtering = false;
    // Size fields left but not yet checked, and whether the check waits for a mouse release.
    // A message must never come between the press and the release of a click.
    bool m_widthCheckPending = false;
    bool m_heightCheckPending = false;
    bool m_sizeCheckAwaitsRelease = false;
    // Set by opening a parameter file: the window no longer shows the driven graph's values, so
    // Redraw waits until a graph comes forward, a Draw, or the user's next edit.
    bool m_redrawHeld = false;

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
