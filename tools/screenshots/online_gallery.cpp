// orvane_online_gallery <scene> <out.png>: a picture of the online sharing
// windows in the program's dark look, saved with grab(), in a temporary HOME
// (run on a display such as Xvfb:
//   xvfb-run -a -s "-screen 0 1280x900x24" orvane_online_gallery party-success party.png).
//   party-success   the party dialog's success view after an upload: the
//                   party's link, party code, master code and QR code
//   party-long-link, party-too-long   the same with a link of 1,032 bytes
//                   (a larger QR code) and of 3,032 bytes (no code can hold
//                   it: the dialog says so in the code's place)
//   login           the SoundCloud login window over the connect page of
//                   tools/online/loopback_services.py (started on a free port)
//   login-loading   the same window while the page loads: "Loading..."
//   login-no-module the same window when its web view module cannot be
//                   loaded: the reason in the page's place
//   upload          the recording upload dialog's three states side by side,
//                   against the services: editing (signed in, a title, a
//                   cover, Private), the progress of the upload, and the
//                   finished state with the services' link
//   upload-editing, upload-progress, upload-finished   one state each
//   upload-failed   the finished state of an upload whose service has gone
//                   away after the sign-in: the dialog says why
// Chromium refuses to run as root inside its sandbox: as root the gallery
// switches the sandbox off for itself.
#include "isolated_home.h"
#include "loopback_services.h"

#include "app/base/settings_manager.h"
#include "app/core/dark_theme.h"
#include "app/core/gui_services.h"
#include "online/login/chromium_module.h"
#include "online/login/chromium_setup.h"
#include "online/login/login_web_view.h"
#include "online/login/soundcloud_widget.h"
#include "online/party_upload_widget.h"
#include "online/settings_connect.h"
#include "online/soundcloud/soundcloud_manager.h"
#include "online/soundcloud/soundcloud_profile.h"
#include "online/soundcloud/track_uploader.h"
#include "online/upload_dialog.h"
#include "online/upload_dialogs.h"

#include <QtCore/QProcess>
#include <QtTest/QSignalSpy>
#include <unistd.h>

#include <QtCore/QTemporaryDir>
#include <QtGui/QPainter>
#include <QtGui/QPixmap>
#include <QtGui/QScreen>
#include <QtWidgets/QFrame>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QComboBox>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>

#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

QPixmap partySuccess(const QString& link)
{
    dj::party_upload_widget dialog(false, nullptr);
    dialog.handleUploadSuccess(link, QStringLiteral("4711"), QStringLiteral("c0ffee42"));
    dialog.show();
    if (!QTest::qWaitForWindowExposed(&dialog))
        return QPixmap();
    QApplication::processEvents();
    return dialog.grab();
}

// The login window over the services' connect page; `loaded` waits for the
// page, else the window is taken while "Loading..." shows.
QPixmap loginWindow(bool loaded)
{
    QProcess services;
    const QUrl address = screenshots::startLoopbackServices(services);
    if (address.isEmpty())
        return QPixmap();
    screenshots::useSoundCloudHosts(address);
    SoundCloudProfile profile;
    SoundCloudWidget window(&profile, nullptr);
    auto* view = window.findChild<dj::online::LoginWebView*>();
    QSignalSpy finished(view, &dj::online::LoginWebView::loadFinished);
    window.show();
    window.AuthenticateToSoundCloud();
    if (!QTest::qWaitForWindowExposed(&window))
        return QPixmap();
    if (loaded) {
        if (!finished.wait(60000))
            return QPixmap();
        QTest::qWait(1500);  // the page's first paint after its load
    }
    QApplication::processEvents();
    const QPixmap picture = window.screen()->grabWindow(window.winId());
    services.kill();
    services.waitForFinished();
    return picture;
}

// The login window whose web view module is missing.
QPixmap loginWithoutModule()
{
    QTemporaryDir empty;
    dj::online::ChromiumModule::setFilePath(empty.filePath(QStringLiteral("liborvane_login_chromium.so")));
    SoundCloudProfile profile;
    SoundCloudWidget window(&profile, nullptr);
    QSignalSpy finished(window.findChild<dj::online::LoginWebView*>(), &dj::online::LoginWebView::loadFinished);
    window.show();
    window.AuthenticateToSoundCloud();
    if (!QTest::qWaitForWindowExposed(&window) || (finished.isEmpty() && !finished.wait(10000)))
        return QPixmap();
    QApplication::processEvents();
    return window.grab();
}

// A file of `size` pseudo-random bytes: the recording to send.
QString makeRecording(const QString& path, qint64 size)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return QString();
    QByteArray block(size, Qt::Uninitialized);
    quint32 state = 0x6d2b79f5u;
    for (char& byte : block) {
        state = state * 1664525u + 1013904223u;
        byte = char(state >> 24);
    }
    file.write(block);
    return path;
}

QPixmap grabWindow(QWidget& window)
{
    QApplication::processEvents();
    return window.grab();
}

// The upload dialog's editing, progress and finished states against the
// services, signed in through the connect page's account client. With
// `servicesGone` the services end before the upload, which then fails: the
// editing and the finished states.
std::vector<QPixmap> uploadStates(bool servicesGone = false)
{
    QProcess services;
    const QUrl address = screenshots::startLoopbackServices(services);
    if (address.isEmpty())
        return {};
    screenshots::useSoundCloudHosts(address);
    QTemporaryDir files;
    dj::install_settings_window();
    auto* page = new dj::settings_connect(nullptr);
    dj::settings_manager::instance()->register_settings_panel(dj::SETTINGS_connect, page);
    page->prepareLogin();
    page->getSoundCloudWidget()->manager()->SendRequestForProfile(
        address.resolved(QUrl(QStringLiteral("/desktop?code=1#access_token=loopback-token-0001&scope=non-expiring"))));
    if (!QTest::qWaitFor([&] { return page->isConnected() && !page->getSoundCloudProfile()->getAvatarPixmap().isNull(); },
                         60000))
        return {};
    QImage cover(QSize(160, 160), QImage::Format_RGB32);
    cover.fill(QColor(0x49, 0x9E, 0xB5));
    QPainter painter(&cover);
    painter.fillRect(QRect(40, 40, 80, 80), QColor(0x12, 0x12, 0x12));
    painter.end();
    const QString coverPath = files.filePath(QStringLiteral("cover.png"));
    cover.save(coverPath, "PNG");
    dj::online::UploadDialogs::setFileQuestion([&](QWidget*, const QString&, const QString&, const QString&) {
        return coverPath;
    });

    std::vector<QPixmap> states;
    UploadDialog dialog(makeRecording(files.filePath(QStringLiteral("Friday mix.ogg")), 48 * 1000 * 1000), nullptr);
    if (!QTest::qWaitForWindowExposed(&dialog))
        return {};
    dialog.findChild<QLineEdit*>(QStringLiteral("titleEdit"))->setText(QStringLiteral("Friday mix"));
    dialog.findChild<QComboBox*>(QStringLiteral("licenceComboBox"))->setCurrentIndex(3);
    dialog.findChild<QPushButton*>(QStringLiteral("openDialogButton"))->click();
    states.push_back(grabWindow(dialog));

    if (servicesGone) {
        services.kill();
        services.waitForFinished();
    }
    dialog.findChild<QPushButton*>(QStringLiteral("uploadButton"))->click();
    auto* uploader = dialog.findChild<TrackUploader*>();
    QPixmap progress;
    // Taken once the bar is under way (the dialog has handled the report).
    QObject::connect(uploader, &TrackUploader::uploadProgress, &dialog, [&](qint64 sent, qint64 total) {
        if (progress.isNull() && total > 0 && sent * 10 >= total * 3) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            progress = dialog.grab();
        }
    });
    auto* cancel = dialog.findChild<QPushButton*>(QStringLiteral("cancelButton"));
    if (!QTest::qWaitFor([&] { return cancel->text() == QStringLiteral("Close"); }, 120000) ||
        (progress.isNull() && !servicesGone))
        return {};
    if (!servicesGone)
        states.push_back(progress);
    states.push_back(grabWindow(dialog));
    dj::online::UploadDialogs::setFileQuestion({});
    services.kill();
    services.waitForFinished();
    return states;
}

// One state, or the three side by side.
QPixmap uploadScene(int state)
{
    const std::vector<QPixmap> states = uploadStates();
    if (states.size() != 3)
        return QPixmap();
    if (state >= 0)
        return states[std::size_t(state)];
    constexpr int kGap = 12;
    int width = kGap;
    int height = 0;
    for (const QPixmap& picture : states) {
        width += picture.width() + kGap;
        height = std::max(height, picture.height());
    }
    QPixmap sheet(width, height + 2 * kGap);
    sheet.fill(QColor(0x33, 0x33, 0x33));
    QPainter painter(&sheet);
    int x = kGap;
    for (const QPixmap& picture : states) {
        painter.drawPixmap(x, kGap, picture);
        x += picture.width() + kGap;
    }
    return sheet;
}

const std::map<std::string, std::function<QPixmap()>>& scenes()
{
    static const std::map<std::string, std::function<QPixmap()>> table = {
        {"party-success", [] { return partySuccess(QStringLiteral("https://party.orvane.example/p/Xy7Qz2")); }},
        {"party-long-link",
         [] { return partySuccess(QStringLiteral("https://party.orvane.example/p/?") + QString(1000, QLatin1Char('a'))); }},
        {"party-too-long",
         [] { return partySuccess(QStringLiteral("https://party.orvane.example/p/?") + QString(3000, QLatin1Char('a'))); }},
        {"login", [] { return loginWindow(true); }},
        {"login-loading", [] { return loginWindow(false); }},
        {"login-no-module", [] { return loginWithoutModule(); }},
        {"upload", [] { return uploadScene(-1); }},
        {"upload-editing", [] { return uploadScene(0); }},
        {"upload-progress", [] { return uploadScene(1); }},
        {"upload-finished", [] { return uploadScene(2); }},
        {"upload-failed",
         [] {
             const std::vector<QPixmap> states = uploadStates(true);
             return states.size() == 2 ? states[1] : QPixmap();
         }},
    };
    return table;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3 || !scenes().count(argv[1])) {
        std::fputs("usage: orvane_online_gallery <scene> <out.png>\nscenes:", stderr);
        for (const auto& scene : scenes())
            std::fprintf(stderr, " %s", scene.first.c_str());
        std::fputs("\n", stderr);
        return 2;
    }
    QTemporaryDir home;
    if (!home.isValid()) {
        std::fputs("cannot make a temporary folder\n", stderr);
        return 1;
    }
    screenshots::isolateHome(home.path());
    if (geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    dj::online::prepareChromium();
    QApplication app(argc, argv);
    dj::apply_dark_theme();
    const QPixmap picture = scenes().at(argv[1])();
    dj::settings_manager::release();
    if (picture.isNull() || !picture.save(QString::fromLocal8Bit(argv[2]), "PNG")) {
        std::fprintf(stderr, "cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
