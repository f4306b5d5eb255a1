#include "App.h"

#include "AppMenu.h"
#include "CommandLine.h"
#include "ErrorLogWindow.h"
#include "FileTypes.h"
#include "MsgBoxEx.h"
#include "ParameterWindow.h"
#include "PictureWindow.h"
#include "PreferencesDialog.h"
#include "aboutBox.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTimer>

namespace aberly {

App::App(int& argc, char** argv) : QApplication(argc, argv) {
    setApplicationName(QStringLiteral("Aberly"));
    setApplicationVersion(QStringLiteral(ABERLY_VERSION));
    setOrganizationName(QStringLiteral("Aberly"));
    setQuitOnLastWindowClosed(false);
    setWindowIcon(QIcon(QStringLiteral(":/aberly/aberly.png")));
}

App::~App() {
    destroyMainWindow();
}

void App::destroyMainWindow() {
    delete m_main;
    m_main = nullptr;
}

void App::InitGlobals() {
    gMyFolder = applicationDirPath();
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const QString lumora = QDir(documents).filePath(QStringLiteral("Lumora Data"));
    gDataFolder = QFileInfo(lumora).isDir() ? lumora : documents;
    QDir base(gMyFolder);
    if (!base.cdUp())
        base = QDir(gMyFolder);
    gResourcesFolder = base.filePath(QStringLiteral("Resources"));
}

void App::createMainWindow() {
    destroyMainWindow();
    m_main = new ParameterWindow;
    m_main->setFolders(gDataFolder, gResourcesFolder);
    ParameterWindow::Services services;
    services.openDocument = [this](const QString& path) { OpenDocument(path); };
    services.loadImage = [this] { loadImage(QString()); };
    services.preferences = [this] { PreferencesDialog::showFor(m_main); };
    m_main->setServices(services);
    AppMenu::setApplicationHandler(MenuItem::About, [this] { showAbout(); });
    AppMenu::setApplicationHandler(MenuItem::SystemInformation,
                                   [] { ErrorLogWindow::showSystemInformation(); });
    AppMenu::setApplicationHandler(MenuItem::Quit, [this] {
        if (m_main)
            m_main->close();
    });
}

bool App::NewDocument() {
    // Without a resources folder there is no default file to read: the user picks a parameter
    // file instead, and cancelling that ends the program. A default file that is missing or
    // unreadable is reported by OpenDataFile and the window starts empty.
    const bool haveFolder = QFileInfo(m_main->resourcesFolder()).isDir();
    const bool opened = m_main->OpenDataFile(haveFolder ? m_main->defaultCtfFile() : QString());
    if (!haveFolder && !opened) {
        showMessage(nullptr, tr("Program was canceled by the user."));
        quitApplication();
        return false;
    }
    m_main->show();
    m_main->activateWindow();
    return true;
}

void App::OpenDocument(const QString& path) {
    const QString type = FileTypes::typeCodeOf(path);
    if (type == FileTypes::CTF().typeCode)
        m_main->OpenDataFile(path);
    else if (type == FileTypes::PICT().typeCode)
        loadImage(path);
    m_main->show();
    m_main->activateWindow();
}

void App::loadImage(const QString& path) {
    PictureWindow::LoadImage(m_main, path, gDataFolder);
}

void App::showAbout() {
    if (queryKeyboardModifiers() & Qt::AltModifier)
        ErrorLogWindow::showSystemInformation();
    else
        aboutBox::showAbout();
}

bool App::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        ErrorLogWindow::report(ErrorReport::fromException(e));
    } catch (...) {
        ErrorLogWindow::report(ErrorReport::unknown());
    }
    // What failed may have left the program half-way through a change: end it.
    QTimer::singleShot(0, this, [] { QCoreApplication::exit(1); });
    return false;
}

int App::runDesktop(App& app) {
    app.InitGlobals();
    app.createMainWindow();
    // Qt has taken the options it acted on; those it leaves to another platform (such as
    // -display under offscreen) are not documents either.
    QStringList documents = CommandLine::withoutQtOptions(app.arguments());
    documents.removeIf([](const QString& a) { return a.startsWith(QLatin1Char('-')); });
    if (documents.isEmpty()) {
        if (!app.NewDocument())
            return 0;
    } else {
        for (const QString& path : std::as_const(documents))
            app.OpenDocument(path);
    }
    return app.exec();
}

} // namespace aberly
