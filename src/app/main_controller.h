#pragma once
// The application controller: main() creates it with the splash screen,
// calls show() (the start-up), runs the event loop and deletes it (the
// shut-down). The start-up builds the long-lived parts of the program in a
// fixed order behind the splash, one step per message, and wires them
// together; the shut-down releases them in the reverse order and runs the
// final clean-up in the controller's own thread while a small cancellable
// dialog shows its progress. The controller also closes the application for
// the main window, offers a newly found version and hands its downloaded
// installer to the desktop.
//
// The settings pages and the controller pages are made and registered by the
// step functions below, as their comments say. The XML skin document is made
// only by new_document(), which nothing in the program calls; the live window
// is the compiled-in one.
#include "app/shutdown_progress.h"
#include "app/vocabulary/control_value.h"

#include <QtCore/QPointer>
#include <QtCore/QSize>
#include <QtCore/QThread>

#include <functional>
#include <memory>

class QMessageBox;
class QWidget;

namespace dj::common {
class SplashScreen;
class updateChecker;
}

namespace dj {
class settings_about;
class settings_hardware_control;
}

namespace dj::view {
class resizable_skin_view;
}

namespace dj::model {
class skin;
}

namespace dj::main {

class MainController : public QThread {
    Q_OBJECT
public:
    MainController(dj::common::SplashScreen* splash, QWidget* parent);
    // The shut-down: releases the audio engine (it stores its volumes),
    // deletes the main window, clears the activation window, runs the final
    // clean-up in the controller's thread while serving the progress dialog,
    // and releases the settings store, which writes the settings file.
    ~MainController() override;

    // The start-up; false when a shut-down was asked for while it ran (it
    // stops at the step after the request; deleting the controller then
    // releases what was started).
    bool show();

    // Called with each start-up step's text before the step runs (test
    // programs use it to act at a given step); none by default.
    using StepObserver = std::function<void(const QString& step)>;
    static void setStepObserver(StepObserver observer);

    // Shows "Version: <version> \n" + `message` on the splash and paints it.
    void showSplashMessage(const QString& message);

    dj::view::resizable_skin_view* main_window() const;
    // The XML skin document; null unless new_document() made one.
    dj::model::skin* skin_document() const { return m_skinDocument.get(); }
    // Replaces the skin document by an empty one without texture.
    void new_document();
    // The update checker, made with the controller (its server: the
    // ORVANE_UPDATE_URL of the environment, else of the build).
    dj::common::updateChecker* update_checker() const { return m_updateChecker; }
    ShutdownProgress& shutdown_progress() { return m_shutdownProgress; }

    static QString version();

    // The progress callback of the library load (GUI thread): shows
    // "Loading audio database... <percent>%" on the splash; always true.
    static bool MySplashScreenProc(int percent, void* context);

    // The progress callback of the final save (any thread): false once the
    // dialog was cancelled, otherwise relays `percent` to the dialog.
    static bool ShutdownProgressProc(int percent, void* context);

    // Runs a message box of the controller (the update offer, the failed
    // installer hand-over); the default runs it modally. Tests answer it.
    using MessageBoxRunner = std::function<void(QMessageBox& box)>;
    void setMessageBoxRunner(MessageBoxRunner runner);
    // Hands a downloaded installer to the desktop; false when that failed.
    // The default opens it with the desktop's handler for the file, never
    // running it here.
    using InstallerLauncher = std::function<bool(const QString& path)>;
    void setInstallerLauncher(InstallerLauncher launcher);

    // "W*H" with W and H whole numbers above 0; anything else is no size.
    static QSize parse_resolution(const QString& text);

signals:
    void get_update();
    void sendShutdownProgress(float val);
    void sendDatabaseBeginUnload();
    void sendDatabaseEndUnload();

public slots:
    void databaseBeginUnload();
    void databaseEndUnload();
    // A version was found: offers it unless the user declined it for good.
    void show_update_popup(QString version);
    // The installer was downloaded: hands it to the desktop and closes the
    // application, or says where it was saved when the hand-over fails.
    void install_update(QString setup_name);
    // The main window's actions: close stores the window size and ends the
    // event loop; every other action is ignored.
    void receive_test_skin_close(dj::UIActionEnum action, int channel, dj::control_value value);
    // Rebuilds the main window (the argument is not used).
    void receive_change_skin(QString skin_name);
    // The program is asked to end (a signal from the session or terminal):
    // during the start-up it stops at the next step; afterwards it closes
    // as the main window's close does.
    void requestShutdown();

protected:
    // The final clean-up (the controller's thread, at shut-down only).
    void run() override;

private:
    // Start-up steps.
    void markSkinUnavailable();
    void loadSettings();
    void createAudioEngine();
    void connectAudioSettings();
    void loadAudioDatabase();
    void loadUserInterface();
    void createMainWindow();
    void connectMainWindow();
    void initializeAudioEngine();
    void loadMidiControllers();
    void startControllerEngine();
    void checkForUpdates();
    void connectUpdateOffer(dj::settings_about* page);
    void connectLibrary();
    // Full screen for no stored size or the screen's own size; otherwise the
    // stored size, cut to the available area and centred on it.
    void placeWindow();
    void makeActivationWindow();

    // Shut-down steps.
    void releaseMainWindow();
    void runFinalCleanup();
    void cleanUpLibrary();

    void showMessage(const QString& text);

    std::unique_ptr<dj::model::skin> m_skinDocument;
    QPointer<dj::view::resizable_skin_view> m_mainWindow;
    dj::common::SplashScreen* m_splash;
    dj::common::updateChecker* m_updateChecker;
    ShutdownProgress m_shutdownProgress;
    bool m_starting = false;
    bool m_stopRequested = false;
    QString m_setupFile;
    // The controller list page when the settings store did not take it
    // (started without "-debug"); deleted at shut-down.
    std::unique_ptr<dj::settings_hardware_control> m_controllerPage;
    MessageBoxRunner m_runBox;
    InstallerLauncher m_openInstaller;
    // Holds the controller listing that the start-up keeps until the window
    // is painted; gone before the controller engine at shut-down.
    std::unique_ptr<QObject> m_controllerRefresh;
};

} // namespace dj::main
