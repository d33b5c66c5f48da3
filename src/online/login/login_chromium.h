#pragma once
// The entry of the login window's Chromium module (liborvane_login_chromium.so),
// the one part of the program that links Qt WebEngine. The program loads the
// module when the login window first loads a page (ChromiumModule), so a start
// that never signs in neither loads Chromium's libraries nor relocates them.
#include <QtCore/QUrl>

class QObject;
class QWidget;

namespace dj::online {

// What the module made for one login view.
struct LoginChromium {
    QWidget* view = nullptr;     // the Chromium view, a child of the given parent;
                                 // signal loadFinished(bool), property url
    QObject* page = nullptr;     // its page: signal redirectCaught(QUrl)
    QObject* profile = nullptr;  // its off-the-record profile, a child of the parent;
                                 // to be deleted after the view
};

// The module's entry: makes the view, its page (which catches the desktop
// redirect of `connectHost`) and its profile into `made`.
using MakeLoginChromium = void (*)(QWidget* parent, const QUrl* connectHost, LoginChromium* made);

inline constexpr char kMakeLoginChromiumSymbol[] = "orvane_make_login_chromium";
inline constexpr char kLoginChromiumModuleName[] = "liborvane_login_chromium.so";

}  // namespace dj::online
