#pragma once
// The application object: finds the folders, opens the documents it is given (or the default
// parameter file), and routes Quit and About.

#include <QApplication>
#include <QPointer>

#include <functional>

namespace aberly {

class ParameterWindow;

class App : public QApplication {
    Q_OBJECT
public:
    App(int& argc, char** argv);
    ~App() override;

    // Finds the data and resources folders.
    void InitGlobals();
    // Creates the parameter window (hidden) and wires it to the application's services.
    void createMainWindow();
    // No document given: load the default parameter file and show the parameter window.
    // False when the user cancelled and the program ends.
    bool NewDocument();
    // A document handed over: a parameter file or a picture, by its extension.
    void OpenDocument(const QString& path);

    ParameterWindow* mainWindow() const { return m_main; }
    // Closes and releases the parameter window and everything it owns.
    void destroyMainWindow();
    QString gDataFolder;
    QString gResourcesFolder;
    QString gMyFolder;
    // How the program ends when start-up is cancelled.
    std::function<void()> quitApplication = [] { QCoreApplication::quit(); };

    bool notify(QObject* receiver, QEvent* event) override;

    // Start-up: folders, the parameter window, the documents named on the command line (or the
    // default parameter file), then the event loop.
    static int runDesktop(App& app);

private:
    void showAbout();
    void loadImage(const QString& path);
    ParameterWindow* m_main = nullptr;
};

} // namespace aberly
