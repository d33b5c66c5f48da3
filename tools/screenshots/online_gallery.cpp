// orvane_online_gallery <scene> <out.png>: a picture of the online sharing
// windows in the program's dark look, saved with grab(), in a temporary HOME
// (run on a display such as Xvfb:
//   xvfb-run -a -s "-screen 0 1280x900x24" orvane_online_gallery party-success party.png).
//   party-success   the party dialog's success view after an upload: the
//                   party's link, party code, master code and QR code
//   login           the SoundCloud login window over the connect page of
//                   tools/online/loopback_services.py (started on a free port)
//   login-loading   the same window while the page loads: "Loading..."
// Chromium refuses to run as root inside its sandbox: as root the gallery
// switches the sandbox off for itself.
#include "isolated_home.h"
#include "loopback_services.h"

#include "app/base/settings_manager.h"
#include "app/core/dark_theme.h"
#include "online/login/chromium_setup.h"
#include "online/login/login_web_view.h"
#include "online/login/soundcloud_widget.h"
#include "online/party_upload_widget.h"
#include "online/soundcloud/soundcloud_profile.h"

#include <QtCore/QProcess>
#include <QtTest/QSignalSpy>
#include <unistd.h>

#include <QtCore/QTemporaryDir>
#include <QtGui/QPixmap>
#include <QtGui/QScreen>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>

#include <cstdio>
#include <functional>
#include <map>
#include <string>

namespace {

QPixmap partySuccess()
{
    dj::party_upload_widget dialog(false, nullptr);
    dialog.handleUploadSuccess(QStringLiteral("https://party.orvane.example/p/Xy7Qz2"), QStringLiteral("4711"),
                               QStringLiteral("c0ffee42"));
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

const std::map<std::string, std::function<QPixmap()>>& scenes()
{
    static const std::map<std::string, std::function<QPixmap()>> table = {
        {"party-success", partySuccess},
        {"login", [] { return loginWindow(true); }},
        {"login-loading", [] { return loginWindow(false); }},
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
