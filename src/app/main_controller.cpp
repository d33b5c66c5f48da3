#include "app/main_controller.h"

#include "app/base/app_settings.h"
#include "app/base/settings_manager.h"
#include "app/base/startup_gate.h"
#include "app/signal_shutdown.h"
#include "app/core/dark_theme.h"
#include "app/core/message_box_provider.h"
#include "app/core/settings_panel_group.h"
#include "app/core/settings_window.h"
#include "app/core/single_application.h"
#include "app/core/splash_screen.h"
#include "app/mapping_editor_install.h"
#include "audio/engine/engine_controller.h"
#include "audio/engine/hwcontrol/zkv_manager.h"
#include "audio/engine/io/console_detection.h"
#include "audio/engine/pages/encoding_options.h"
#include "audio/engine/pages/settings_audio.h"
#include "audio/engine/pages/settings_record_ui.h"
#include "controllers/editor/settings_hardware_control.h"
#include "controllers/editor/settings_mapping.h"
#include "controllers/midi_controller.h"
#include "library/db/playlist_database.h"
#include "online/party_upload_widget.h"
#include "online/settings_connect.h"
#include "online/token_store.h"
#include "online/upload_dialog.h"
#include "settings/settings_about.h"
#include "settings/settings_browser.h"
#include "settings/settings_general_ui.h"
#include "settings/settings_keyboard_control.h"
#include "settings/settings_mixer_ui.h"
#include "settings/types/cfg_mixer.h"
#include "settings/update_checker.h"
#include "skinxml/skin.h"
#include "ui/browser/party_dialog_runner.h"
#include "ui/skin/resizable_skin_view.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDebug>
#include <QtCore/QUrl>
#include <QtGui/QDesktopServices>
#include <QtGui/QGuiApplication>
#include <QtGui/QPixmap>
#include <QtGui/QScreen>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>

namespace dj::main {

namespace {

// How long the shut-down waits for a secret store job before the settings go.
constexpr int kSecretStoreWaitMs = 5000;

dj::SingleApplication* singleApplication()
{
    return qobject_cast<dj::SingleApplication*>(QCoreApplication::instance());
}

settings_manager* settings()
{
    return settings_manager::instance();
}

// The library browser's party menu: the party dialog in the mode asked for,
// with the browser as parent, run modally and deleted after.
void runPartyDialog(bool showParty, QWidget* parent)
{
    dj::party_upload_widget dialog(showParty, parent);
    dialog.exec();
}

MainController::StepObserver& stepObserver()
{
    static MainController::StepObserver observer;
    return observer;
}

// The controller detection first has the controller engine (made on first
// use) list its MIDI devices again. The audio page detects while the first
// step builds it: the listing is kept until the window is painted, so the
// start-up does not wait for a device scan. Kept work goes with `owner`.
void installControllerRefresh(QObject* owner)
{
    dj::audio::ConsoleDetection::setControllerRefresh([owner] {
        dj::StartupGate::whenOpen(owner, [] { dj::midi::MidiController::instance()->enum_midi_device_names(); });
    });
}

const QString kResolutionKey = QStringLiteral("resolution");
const QString kLatestVersionKey = QStringLiteral("latest_version");

} // namespace

MainController::MainController(dj::common::SplashScreen* splash, QWidget* parent)
    : QThread(parent)
    , m_splash(splash)
    , m_updateChecker(new dj::common::updateChecker())
    , m_runBox([](QMessageBox& box) { box.exec(); })
    , m_openInstaller([](const QString& path) { return QDesktopServices::openUrl(QUrl::fromLocalFile(path)); })
{
    connect(this, &MainController::sendShutdownProgress, &m_shutdownProgress, &ShutdownProgress::SetProgress);
    connect(this, &MainController::sendDatabaseBeginUnload, this, &MainController::databaseBeginUnload);
    connect(this, &MainController::sendDatabaseEndUnload, this, &MainController::databaseEndUnload);
}

// The skin document goes first. The controller engine goes
// after the main window (its consoles send their on-exit lines then). The
// about page (owned by the settings store) outlives the checker and forgets
// it.
MainController::~MainController()
{
    m_skinDocument.reset();
    dj::audio::ConsoleDetection::setControllerRefresh({});
    m_controllerRefresh.reset();
    delete m_updateChecker;
    m_updateChecker = nullptr;
    dj::audio::BassControl::release();
    releaseMainWindow();
    dj::midi::MidiController::release();
    m_controllerPage.reset();
    runFinalCleanup();
    // A secret store job still running may yet change the settings.
    dj::online::TokenStore::waitForRunningJobs(kSecretStoreWaitMs);
    settings_manager::release();
}

void MainController::new_document()
{
    m_skinDocument.reset();
    m_skinDocument = std::make_unique<dj::model::skin>();
    m_skinDocument->load_image(QString());
}

QString MainController::version()
{
    return QStringLiteral(ORVANE_VERSION_STRING);
}

dj::view::resizable_skin_view* MainController::main_window() const
{
    return m_mainWindow;
}

void MainController::setMessageBoxRunner(MessageBoxRunner runner)
{
    m_runBox = std::move(runner);
}

void MainController::setInstallerLauncher(InstallerLauncher launcher)
{
    m_openInstaller = std::move(launcher);
}

void MainController::setStepObserver(StepObserver observer)
{
    stepObserver() = std::move(observer);
}

void MainController::showSplashMessage(const QString& message)
{
    if (stepObserver())
        stepObserver()(message);
    if (!m_splash)
        return;
    m_splash->showMessage(QStringLiteral("Version: %1 \n").arg(version()) + message,
                          Qt::AlignLeft | Qt::AlignBottom, Qt::white);
    QCoreApplication::processEvents();
}

QSize MainController::parse_resolution(const QString& text)
{
    const QStringList parts = text.split(QLatin1Char('*'));
    if (parts.size() != 2)
        return QSize();
    bool widthOk = false;
    bool heightOk = false;
    const int width = parts[0].toInt(&widthOk);
    const int height = parts[1].toInt(&heightOk);
    if (!widthOk || !heightOk || width <= 0 || height <= 0)
        return QSize();
    return QSize(width, height);
}

// ---------------------------------------------------------------- start-up

bool MainController::show()
{
    static constexpr void (MainController::*kSteps[])() = {
        &MainController::markSkinUnavailable, &MainController::loadSettings,
        &MainController::createAudioEngine,   &MainController::loadAudioDatabase,
        &MainController::loadUserInterface,   &MainController::initializeAudioEngine,
        &MainController::loadMidiControllers, &MainController::checkForUpdates,
    };
    m_starting = true;
    // Work that can wait (the sample kit's waveform scans and tempo analysis)
    // waits until the window has been painted: the last step returns once the
    // splash has finished on the window on screen.
    dj::StartupGate::hold();
    for (auto step : kSteps) {
        if (m_stopRequested)
            break;
        (this->*step)();
    }
    dj::StartupGate::open();
    m_starting = false;
    return !m_stopRequested;
}

// Without a skin document whose texture was read the skinable look is off
// (at start there is no document, so it is always off).
void MainController::markSkinUnavailable()
{
    const QImage* texture = m_skinDocument ? m_skinDocument->texture_image() : nullptr;
    if (!texture || texture->isNull())
        settings()->set_property(SETTINGS_skin, QStringLiteral("use-skinable-ui"), QStringLiteral("no"));
}

// The hardware-control manager comes first; the other settings pages join
// this step.
// The recording page, alone in its group, publishes the recording options
// before the engine exists. The browser page publishes the browser options
// and points the library at the stored database file before the tracks load.
void MainController::loadSettings()
{
    showSplashMessage(tr("Loading settings..."));
    dj::audio::ZKVManager::instance()->Init();
    m_controllerRefresh = std::make_unique<QObject>();
    installControllerRefresh(m_controllerRefresh.get());
    // The audio page reads the devices and the routes and publishes the
    // output rate before the engine exists.
    settings()->register_settings_panel(SETTINGS_audio, new dj::audio::settings_audio(nullptr));
    // The general page, alone in its group, publishes the general options
    // (and the waveform colours) before the engine exists.
    auto* generalGroup = new settings_panel_group();
    generalGroup->add_element(new dj::settings_general_ui(nullptr));
    settings()->register_settings_panel(SETTINGS_general, generalGroup);
    auto* recordPage = new dj::audio::settings_record_ui(nullptr);
    auto* recordGroup = new settings_panel_group();
    recordGroup->add_element(recordPage);
    settings()->register_settings_panel(SETTINGS_record, recordGroup);
    // The mixer page reads, stores and publishes its options as it is built.
    settings()->register_settings_panel(SETTINGS_mixer, new dj::settings_mixer_ui(nullptr));
    settings()->register_settings_panel(SETTINGS_browser, new dj::settings_browser(nullptr));
    // The connect page restores the account (its token from the desktop's
    // secret store, answered later).
    settings()->register_settings_panel(SETTINGS_connect, new dj::settings_connect(nullptr));
    auto* about = new dj::settings_about(m_updateChecker, nullptr);
    settings()->register_settings_panel(SETTINGS_about, about);
    connectUpdateOffer(about);
}

// The order matters: the page learns of a new version before the question is
// asked, and the installer is handed over before the page shows it as done.
void MainController::connectUpdateOffer(dj::settings_about* page)
{
    // The settings window is made on first use: looked up at each change.
    connect(page, &dj::settings_about::set_apply_button_enable, this, [](bool enable) {
        if (auto* window = qobject_cast<dj::settings_window*>(settings()->settings_window()))
            window->receive_apply_button_enable(enable);
    });
    connect(this, &MainController::get_update, page, &dj::settings_about::get_update);
    connect(this, &MainController::get_update, page, &dj::settings_about::show_about_window);
    dj::common::updateChecker* checker = m_updateChecker;
    connect(checker, &dj::common::updateChecker::new_version_found, page, &dj::settings_about::show_update_button);
    connect(checker, &dj::common::updateChecker::new_version_found, this, &MainController::show_update_popup);
    connect(checker, &dj::common::updateChecker::setup_downloaded, this, &MainController::install_update);
    connect(checker, &dj::common::updateChecker::setup_downloaded, page, &dj::settings_about::hide_update_button);
    connect(checker, &dj::common::updateChecker::transfer_progress, page, &dj::settings_about::update_progress_bar);
    connect(checker, &dj::common::updateChecker::send_error, page, &dj::settings_about::error_received);
}

void MainController::createAudioEngine()
{
    showSplashMessage(tr("Creating audio engine..."));
    dj::audio::BassControl::instance();
    qRegisterMetaType<dj::cfg_mixer>("cfg_mixer");
    // The mixer page hands its values to the engine (queued, in the engine's
    // thread) from now on, and once now.
    dj::audio::BassControl* engine = dj::audio::BassControl::instance();
    if (auto* mixer = qobject_cast<dj::settings_mixer_ui*>(settings()->getSettingsPannel(SETTINGS_mixer))) {
        connect(mixer, &dj::settings_mixer_ui::MixerValuesChanged, engine,
                &dj::audio::BassControl::receivedMixerValuesChanged);
        emit mixer->MixerValuesChanged(mixer->current_settings());
    }
    connectAudioSettings();
}

// The audio page's applied settings make the engine re-open its outputs; a
// returning output device makes the page announce them again.
void MainController::connectAudioSettings()
{
    dj::audio::BassControl* engine = dj::audio::BassControl::instance();
    auto* page = qobject_cast<dj::audio::settings_audio*>(settings()->getSettingsPannel(SETTINGS_audio));
    if (!page)
        return;
    connect(page, &dj::audio::settings_audio::settings_audio_changed, engine,
            &dj::audio::BassControl::applyOutputsSettings);
    connect(engine, &dj::audio::BassControl::applyAudioSettingsOverride, page,
            &dj::audio::settings_audio::applySettingsOverride);
}

void MainController::loadAudioDatabase()
{
    showSplashMessage(tr("Loading audio database..."));
    dj::dbase::HPlaylistDatabase::getInstance()->LoadTracksFromDb(MySplashScreenProc, this);
}

bool MainController::MySplashScreenProc(int percent, void* context)
{
    auto* controller = static_cast<MainController*>(context);
    if (!controller)
        return true;
    controller->showSplashMessage(tr("Loading audio database...") + QLatin1Char(' ') + QString::number(percent)
                                  + QLatin1Char('%'));
    return true;
}

void MainController::loadUserInterface()
{
    showSplashMessage(QStringLiteral("Loading UI..."));
    createMainWindow();
    dj::view::setPartyDialogRunner(&runPartyDialog);
    dj::installMappingEditorFactory();
    m_skinDocument.reset();
    registerVocabularyMetaTypes();
    connectMainWindow();
    m_mainWindow->updatePanels();
}

void MainController::createMainWindow()
{
    m_mainWindow = new dj::view::resizable_skin_view(nullptr);
    MessageBoxProvider::instance()->SetParent(m_mainWindow);
}

void MainController::connectMainWindow()
{
    dj::audio::BassControl* engine = dj::audio::BassControl::instance();
    dj::view::resizable_skin_view* window = m_mainWindow;
    connect(window, &dj::view::GUIView::send_ui_action, engine, &dj::audio::BassControl::received_ui_action);
    connect(engine, &dj::audio::BassControl::send_audio_property_changed, window,
            &dj::view::GUIView::received_audio_property_changed);
    connect(engine, &dj::audio::BassControl::send_error, window, &dj::view::GUIView::received_error);
    // A finished recording asks what becomes of its files; one that ends
    // because the session or a terminal ends the program keeps them unasked
    // (an open question ends with the program's event loops and keeps them).
    dj::view::GUIView::setRecordSaveChoice([] {
        return SignalShutdown::receivedSignal() ? dj::audio::Encoding_options::kKeep
                                                : dj::audio::Encoding_options::showDialog();
    });
    // A recording re-encoded for sharing opens the upload dialog over the
    // window (the window replaces an earlier one).
    dj::view::GUIView::setUploadDialogMaker(
        [](const QString& path, QWidget* parent) -> QWidget* { return new UploadDialog(path, parent); });
}

void MainController::initializeAudioEngine()
{
    showSplashMessage(tr("Initializing audio engine..."));
    dj::audio::BassControl::instance()->init();
}

// The controller pages and the keyboard page join this step: the keyboard
// page fills the shortcut list from the user's file (or the application
// folder's), else with the built-in shortcuts; then the main window builds
// its live shortcuts. Then the controller engine starts.
// The controller list page comes first, before the controller engine's
// Init(): its first rescan builds the binding editors, which load the
// mappings of the connected controllers into the hub. It is a settings page
// only with "-debug"; its rescan follows every device change in any case.
void MainController::loadMidiControllers()
{
    showSplashMessage(tr("Loading MIDI controllers..."));
    auto* controllerPage = new dj::settings_hardware_control(nullptr);
    if (QCoreApplication::arguments().contains(QStringLiteral("-debug")))
        settings()->register_settings_panel(SETTINGS_midi, controllerPage);
    if (settings()->getSettingsPannel(SETTINGS_midi) != controllerPage)
        m_controllerPage.reset(controllerPage);
    connect(dj::midi::MidiController::instance(), &dj::midi::MidiController::midi_device_changed, controllerPage,
            &dj::settings_hardware_control::update_midi_device_list);
    // The keyboard page fills the shortcut list from the user's file (or the
    // built-in shortcuts); the main window then builds its live shortcuts.
    settings()->register_settings_panel(SETTINGS_keyboard, new dj::settings_keyboard_control(nullptr));
    if (m_mainWindow)
        m_mainWindow->app_settings_changed(SETTINGS_keyboard);
    settings()->register_settings_panel(SETTINGS_mapping, new dj::settings_mapping(nullptr));
    startControllerEngine();
}

// The controllers' actions go from their input threads straight into the
// engine's queue (the controller engine relays them in the input thread);
// the engine's state comes back to the controller engine in the GUI thread.
void MainController::startControllerEngine()
{
    dj::midi::MidiController* controllers = dj::midi::MidiController::instance();
    dj::audio::BassControl* engine = dj::audio::BassControl::instance();
    connect(controllers, &dj::midi::MidiController::send_midi_action, engine,
            &dj::audio::BassControl::received_ui_action, Qt::QueuedConnection);
    connect(engine, &dj::audio::BassControl::send_audio_property_changed, controllers,
            &dj::midi::MidiController::received_audio_property_changed);
    connect(engine, &dj::audio::BassControl::send_audio_visuals_changed, controllers,
            &dj::midi::MidiController::receive_audio_visuals_changed);
    connect(engine, &dj::audio::BassControl::send_audio_position_changed, controllers,
            &dj::midi::MidiController::received_audio_position_changed);
    controllers->Init();
}

// The window is shown before the splash is finished on it: finishing waits
// until the window is on screen. The version check answers later, through the
// connections of connectUpdateOffer().
void MainController::checkForUpdates()
{
    showSplashMessage(tr("Checking for updates..."));
    m_updateChecker->get_new_version();
    connect(m_mainWindow.data(), &dj::view::GUIView::send_ui_action, this, &MainController::receive_test_skin_close,
            Qt::QueuedConnection);
    m_mainWindow->setWindowModality(Qt::WindowModal);
    placeWindow();
    if (m_splash)
        m_splash->finish(m_mainWindow);
    makeActivationWindow();
    connectLibrary();
}

// The library's actions go to the engine; the engine's properties (cue
// changes, grids, recordings...) reach the library in the GUI thread.
void MainController::connectLibrary()
{
    dj::dbase::HPlaylistDatabase* library = dj::dbase::HPlaylistDatabase::getInstance();
    dj::audio::BassControl* engine = dj::audio::BassControl::instance();
    connect(library, &dj::dbase::HPlaylistDatabase::send_ui_action, engine, &dj::audio::BassControl::received_ui_action,
            Qt::QueuedConnection);
    connect(engine, &dj::audio::BassControl::send_audio_property_changed, library,
            &dj::dbase::HPlaylistDatabase::received_audio_property_changed, Qt::QueuedConnection);
}

void MainController::placeWindow()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QSize stored = parse_resolution(settings()->get_property(SETTINGS_general, kResolutionKey));
    if (!screen) {
        m_mainWindow->show();
        return;
    }
    if (!stored.isValid() || stored == screen->geometry().size()) {
        if (!m_mainWindow->isFullscreenMac())
            m_mainWindow->toggleFullscreenMac();
        return;
    }
    const QRect area = screen->availableGeometry();
    m_mainWindow->resize(qMin(stored.width(), area.width()), qMin(stored.height(), area.height()));
    QRect frame = m_mainWindow->frameGeometry();
    frame.moveCenter(area.center());
    m_mainWindow->move(frame.topLeft());
    m_mainWindow->show();
}

void MainController::makeActivationWindow()
{
    if (dj::SingleApplication* app = singleApplication())
        app->setActivationWindow(m_mainWindow, true);
}

// ---------------------------------------------------------------- shut-down

void MainController::releaseMainWindow()
{
    delete m_mainWindow.data();
    if (dj::SingleApplication* app = singleApplication())
        app->setActivationWindow(nullptr, true);
}

// Progress reports, the dialog and its Cancel button are served only here.
void MainController::runFinalCleanup()
{
    start(QThread::InheritPriority);
    while (!wait(15))
        QCoreApplication::processEvents();
}

void MainController::run()
{
    emit sendDatabaseBeginUnload();
    cleanUpLibrary();
    emit sendDatabaseEndUnload();
}

// The library's final save runs here (the save worker writes what is still
// queued), reporting through ShutdownProgressProc; the GUI thread meanwhile
// processes events in runFinalCleanup().
void MainController::cleanUpLibrary()
{
    dj::dbase::HPlaylistDatabase::Cleanup(ShutdownProgressProc, this);
}

bool MainController::ShutdownProgressProc(int percent, void* context)
{
    auto* controller = static_cast<MainController*>(context);
    if (!controller)
        return true;
    if (controller->m_shutdownProgress.cancelRequested())
        return false;
    emit controller->sendShutdownProgress(float(percent));
    return true;
}

void MainController::databaseBeginUnload()
{
}

void MainController::databaseEndUnload()
{
    m_shutdownProgress.close();
}

// ------------------------------------------------- closing, update, rebuild

void MainController::receive_test_skin_close(UIActionEnum action, int channel, control_value value)
{
    Q_UNUSED(channel);
    Q_UNUSED(value);
    if (action != ACTION_close || !m_mainWindow)
        return;
    qDebug() << "closing application";
    settings()->set_property(SETTINGS_general, kResolutionKey,
                             QStringLiteral("%1*%2").arg(m_mainWindow->width()).arg(m_mainWindow->height()));
    // Not quit(): that first asks every window to close, and the main
    // window answers a close with the quit question.
    QCoreApplication::exit(0);
}

void MainController::requestShutdown()
{
    if (m_starting) {
        m_stopRequested = true;
        return;
    }
    receive_test_skin_close(ACTION_close, 0, control_value());
}

void MainController::show_update_popup(QString version)
{
    if (settings()->get_property(SETTINGS_about, kLatestVersionKey) == version)
        return;
    QMessageBox box(m_mainWindow);
    box.setWindowTitle(tr("ORVANE"));
    box.setIconPixmap(QPixmap(QStringLiteral(":/closeDialog/res/warning_sign.png")));
    box.setInformativeText(QStringLiteral("<center style =\"font-weight: bold;color : #E6E6E6 \">")
                           + tr("A new version is available for download \nWould you like to download it ?")
                           + QStringLiteral("</center>"));
    auto* dontShowAgain = new QCheckBox(tr("Don't show this again"));
    box.addButton(dontShowAgain, QMessageBox::ActionRole);
    QPushButton* yes = box.addButton(tr("Yes"), QMessageBox::AcceptRole);
    box.addButton(tr("No"), QMessageBox::NoRole);
    box.setStyleSheet(dark_dialog_style());
    // Ticking the box must not close the message box.
    dontShowAgain->blockSignals(true);
    m_runBox(box);
    if (box.clickedButton() == yes)
        emit get_update();
    if (dontShowAgain->checkState() == Qt::Checked)
        settings()->set_property(SETTINGS_about, kLatestVersionKey, version);
}

void MainController::install_update(QString setup_name)
{
    m_setupFile = setup_name;
    qDebug() << m_setupFile;
    // A failed hand-over stays open and says where the file is: quitting would end with nothing installed.
    if (!m_openInstaller(m_setupFile)) {
        showMessage(tr("The update was saved as %1 but could not be opened.").arg(m_setupFile));
        return;
    }
    settings()->hide_settings_window(true);
    // Also when the download ends while the start-up still runs.
    requestShutdown();
}

void MainController::showMessage(const QString& text)
{
    QMessageBox box(QMessageBox::Warning, tr("ORVANE"), text, QMessageBox::Ok, m_mainWindow);
    box.setTextFormat(Qt::PlainText);
    box.setStyleSheet(dark_dialog_style());
    m_runBox(box);
}

void MainController::receive_change_skin(QString skin_name)
{
    Q_UNUSED(skin_name);
    if (m_mainWindow) {
        m_mainWindow->hide();
        m_mainWindow->deleteLater();
        m_mainWindow = nullptr;
    }
    createMainWindow();
    registerVocabularyMetaTypes();
    connectMainWindow();
    connect(m_mainWindow.data(), &dj::view::GUIView::send_ui_action, this, &MainController::receive_test_skin_close);
    m_mainWindow->setWindowModality(Qt::WindowModal);
    placeWindow();
    m_mainWindow->updatePanels();
    makeActivationWindow();
}

} // namespace dj::main

#include "moc_main_controller.cpp"
