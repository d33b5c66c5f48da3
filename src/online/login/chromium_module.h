#pragma once
// Loads the login window's Chromium module (login_chromium.h) on first use:
// from the folder lib/ beside the program's folder (the build tree's layout:
// bin/orvane, lib/liborvane_login_chromium.so). Loaded once, never unloaded.
#include "online/login/login_chromium.h"

#include <QtCore/QString>

namespace dj::online {

class ChromiumModule {
public:
    struct Loaded {
        MakeLoginChromium make = nullptr;  // none when the module could not be loaded
        QString error;                     // why not, for the user
    };

    // The module's entry, loading it on the first call (GUI thread).
    static Loaded load();
    // Where load() looks for the module.
    static QString filePath();
    // Another file for the next load() that has not loaded one yet (tests of
    // a missing or broken module); empty for the usual place.
    static void setFilePath(const QString& path);
};

}  // namespace dj::online
