// orvane-e2e: the program, started as `orvane` starts it, played from its
// window by the end-to-end run (tools/e2e/window_run.h) and closed through
// its quit question. It runs in a fresh home (fresh settings, library and
// instance lock) with no sound card (ORVANE_SOUND_HARDWARE=0: the outputs
// open on the no-sound output), on the xcb platform unless QT_QPA_PLATFORM
// says otherwise. A fake MIDI controller, "E2E Pad", is plugged in before the
// start: it answers the identity request as one of the built-in controller
// models, and its mapping file in the fresh home binds its note 1 to deck 1's
// play; a second mapping file of it, chosen in the mapping step, binds the
// note to deck 1's headphone cue; a third one, outside the mapping folder,
// is imported on the mapping tab and deleted again. Each binds the
// controller's encoder to deck 1's scratch, which the mapping mode step shows.
//
//   orvane-e2e [--screenshot <file.png>] [--no-timing] [--timeout <seconds>] [--party]
//              [--connect | --connect-again] [--home <folder>]
//
// --party adds the party step: ORVANE_PARTY_URL names the party service (for
// example tools/online/loopback_services.py's), and the step's dialogs are
// saved beside the screenshot.
// --connect adds the sign-in on the connect page (ORVANE_SOUNDCLOUD_API_URL
// and ORVANE_SOUNDCLOUD_CONNECT_URL name the service); --connect-again checks
// that a later start shows the account kept by the first. --home keeps the
// run's home in <folder> (made when missing) instead of a temporary one, so
// that a second run starts where the first ended (scripts/e2e-connect.sh).
//
// Prints each step's figures and ends with exit code 0 when every step
// passed, 1 when one failed. --help prints the usage and ends with 0; an
// unknown option prints it on standard error and ends with 1.
#include "e2e/window_run.h"

#include "app/app_main.h"
#include "app/base/settings_manager.h"
#include "app/core/qt_generic_application.h"
#include "controllers/fake_controller_devices.h"
#include "controllers/mapping/mapping_file_finder.h"
#include "platform/midi/fake_backend.h"
#include "platform/midi/midi.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kExitFailed = 1;
constexpr int kExitStepFailed = 2;
constexpr int kExitTimedOut = 3;

void say(const QString& line)
{
    std::fputs((line + QLatin1Char('\n')).toLocal8Bit().constData(), stdout);
    std::fflush(stdout);
}

QString makeFolder(const QString& root, const QString& name)
{
    const QString path = QDir(root).filePath(name);
    QDir().mkpath(path);
    return path;
}

// A home of its own for this run.
void useFreshHome(const QString& root)
{
    const QString home = makeFolder(root, QStringLiteral("home"));
    qputenv("HOME", QFile::encodeName(home));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(makeFolder(home, QStringLiteral(".config"))));
    qputenv("XDG_DATA_HOME", QFile::encodeName(makeFolder(home, QStringLiteral(".local/share"))));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(makeFolder(home, QStringLiteral(".cache"))));
    qputenv("XDG_STATE_HOME", QFile::encodeName(makeFolder(home, QStringLiteral(".local/state"))));
    const QString runtime = makeFolder(root, QStringLiteral("runtime"));
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
}

const char kControllerPort[] = "E2E Pad";

// A mapping file of the controller at `path` binding its note 1 to `action`
// and its controller 16, an encoder, to deck 1's scratch; false when it could
// not be written.
bool writeControllerMapping(const QString& path, const char* mapName, const char* action)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const QByteArray text = QByteArray("<!DOCTYPE VivoZI>\n"
                                       "<midi name=\"E2E Pad\" map-name=\"") +
                            mapName +
                            "\">\n"
                            " <midi-device>\n"
                            "  <control name=\"Play\"><input type=\"toggle\" message=\"90 01 {value}\"/></control>\n"
                            "  <control name=\"Jog\"><input type=\"interval\" incremental=\"yes\" min=\"01-3f\""
                            " max=\"7f-40\" message=\"B0 10 {value}\"/></control>\n"
                            " </midi-device>\n"
                            " <midi-map>\n"
                            "  <map name=\"Play\" action=\"chann=1 action=" +
                            action +
                            " value=&quot;auto&quot;\"/>\n"
                            "  <map name=\"Jog\" action=\"chann=1 action=scratch value=&quot;auto&quot;\"/>\n"
                            " </midi-map>\n"
                            "</midi>\n";
    return file.write(text) == text.size();
}

// The controller's mapping (its note 1 plays deck 1) and another one, for
// the mapping step, whose note 1 sends deck 1 to the headphones.
const char kOtherMapping[] = "E2E Pad headphones.xml";

// A third one outside the "midi" folder, for the mapping tab's Import.
const char kImportedMapping[] = "E2E Pad lights.xml";

QString userMapping(const char* fileName)
{
    return dj::user_mapping_folder() + u'/' + QString::fromLatin1(fileName);
}

bool writeControllerMappings(const QString& importFolder)
{
    return writeControllerMapping(userMapping("E2E Pad.xml"), "End-to-end pad", "play") &&
           writeControllerMapping(userMapping(kOtherMapping), "End-to-end pad, headphones", "headphone_cue") &&
           writeControllerMapping(QDir(importFolder).filePath(QString::fromLatin1(kImportedMapping)),
                                  "End-to-end pad, lights", "sync");
}

QWidget* mainWindow()
{
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->objectName() == QLatin1String("resizable_skin") && w->isVisible())
            return w;
    }
    return nullptr;
}

struct Arguments {
    QString screenshot;
    bool timing = true;
    bool party = false;
    orvane::e2e::RunOptions::Connect connect = orvane::e2e::RunOptions::Connect::none;
    QString home;
    int timeoutSeconds = 180;
    std::vector<char*> rest;  // what the program gets
    bool bad = false;
    bool help = false;
};

constexpr const char* kUsage =
    "usage: orvane-e2e [--screenshot <file.png>] [--no-timing] [--timeout <seconds>] [--party]\n"
    "                  [--connect | --connect-again] [--home <folder>]\n";

Arguments readArguments(int argc, char** argv)
{
    Arguments a;
    a.rest.push_back(argv[0]);
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            a.help = true;
        } else if (std::strcmp(argv[i], "--screenshot") == 0 && i + 1 < argc) {
            a.screenshot = QString::fromLocal8Bit(argv[++i]);
        } else if (std::strcmp(argv[i], "--no-timing") == 0) {
            a.timing = false;
        } else if (std::strcmp(argv[i], "--party") == 0) {
            a.party = true;
        } else if (std::strcmp(argv[i], "--connect") == 0) {
            a.connect = orvane::e2e::RunOptions::Connect::signIn;
        } else if (std::strcmp(argv[i], "--connect-again") == 0) {
            a.connect = orvane::e2e::RunOptions::Connect::stillConnected;
        } else if (std::strcmp(argv[i], "--home") == 0 && i + 1 < argc) {
            a.home = QString::fromLocal8Bit(argv[++i]);
            a.bad = a.bad || a.home.isEmpty();
        } else if (std::strcmp(argv[i], "--timeout") == 0 && i + 1 < argc) {
            a.timeoutSeconds = std::atoi(argv[++i]);
            a.bad = a.bad || a.timeoutSeconds <= 0;
        } else if (std::strncmp(argv[i], "--", 2) == 0) {
            a.bad = true;
        } else {
            a.rest.push_back(argv[i]);
        }
    }
    a.rest.push_back(nullptr);
    return a;
}

}  // namespace

int main(int argc, char** argv)
{
    Arguments arguments = readArguments(argc, argv);
    if (arguments.help) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (arguments.bad) {
        std::fputs(kUsage, stderr);
        return kExitFailed;
    }
    QTemporaryDir temporary(QDir::tempPath() + QStringLiteral("/orvane-e2e-XXXXXX"));
    const QString root = arguments.home.isEmpty() ? temporary.path() : QDir(arguments.home).absolutePath();
    if (!temporary.isValid() || !QDir().mkpath(root)) {
        std::fputs("orvane-e2e: no folder for the run's home\n", stderr);
        return kExitFailed;
    }
    useFreshHome(root);
    qputenv("ORVANE_SOUND_HARDWARE", "0");
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "xcb");

    auto midiFake = std::make_shared<::midi::FakeBackend>();
    ::midi::setBackend(midiFake);
    midiFake->addPort(kControllerPort, true, true);
    auto responder = std::make_unique<orvane::test::IdentityResponder>(midiFake);
    responder->answer(kControllerPort, orvane::test::deckReply);
    const QString importFolder = makeFolder(root, QStringLiteral("mappings"));
    if (!writeControllerMappings(importFolder)) {
        std::fputs("orvane-e2e: the controller's mapping file could not be written\n", stderr);
        return kExitFailed;
    }

    orvane::e2e::RunOptions options;
    options.folder = QDir(root).filePath(QStringLiteral("home"));
    // A restart in the same home keeps the mapping the first run chose, so
    // the controller's steps run in the first run only.
    if (arguments.connect != orvane::e2e::RunOptions::Connect::stillConnected) {
        options.controllerMessage = [midiFake](int status, int data1, int data2) {
            midiFake->send(kControllerPort, {{::midi::Pm_Message(status, data1, data2), 0}});
        };
    }
    options.otherMapping = userMapping(kOtherMapping);
    options.importedMapping = QDir(importFolder).filePath(QString::fromLatin1(kImportedMapping));
    options.screenshot = arguments.screenshot;
    options.measureTicks = arguments.timing;
    options.party = arguments.party;
    options.connect = arguments.connect;
    options.log = say;
    orvane::e2e::WindowRun run(options);

    int programArgc = int(arguments.rest.size()) - 1;
    bool timedOut = false;
    const int code = dj::main::run(programArgc, arguments.rest.data(), [&](QtGenericApplication& app) {
        // The start-up has asked the controller for its identity (the
        // controller list page's scan and the engine's); the responder's
        // polling would only weigh on the run's figures from here on.
        responder.reset();
        auto* guard = new QTimer(&app);
        guard->setSingleShot(true);
        QObject::connect(guard, &QTimer::timeout, [&] {
            timedOut = true;
            say(QStringLiteral("orvane-e2e: the run took longer than %1 s").arg(arguments.timeoutSeconds));
            QCoreApplication::exit(kExitTimedOut);
        });
        guard->start(arguments.timeoutSeconds * 1000);
        QTimer::singleShot(0, &app, [&] {
            if (!run.play(mainWindow()))
                QCoreApplication::exit(kExitStepFailed);
        });
    });
    bool passed = !timedOut && run.failure().isEmpty();
    if (passed)
        passed = run.checkEnd(code, dj::settings_manager::settings_file_path());
    say(passed ? QStringLiteral("orvane-e2e: PASSED") : QStringLiteral("orvane-e2e: FAILED"));
    ::midi::setBackend(nullptr);
    return passed ? 0 : kExitFailed;
}
