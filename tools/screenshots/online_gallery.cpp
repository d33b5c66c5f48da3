// orvane_online_gallery <scene> <out.png>: a picture of the online sharing
// windows in the program's dark look, saved with grab(), in a temporary HOME
// (run on a display such as Xvfb:
//   xvfb-run -a -s "-screen 0 1280x900x24" orvane_online_gallery party-success party.png).
//   party-success   the party dialog's success view after an upload: the
//                   party's link, party code, master code and QR code
#include "isolated_home.h"

#include "app/base/settings_manager.h"
#include "app/core/dark_theme.h"
#include "online/party_upload_widget.h"

#include <QtCore/QTemporaryDir>
#include <QtGui/QPixmap>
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

const std::map<std::string, std::function<QPixmap()>>& scenes()
{
    static const std::map<std::string, std::function<QPixmap()>> table = {
        {"party-success", partySuccess},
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
