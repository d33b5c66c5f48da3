#pragma once
// Whether one of the maker's controllers is attached over USB, and the names
// that the maker's controllers give their audio devices.
#include <QtCore/QString>

#include <functional>

namespace dj::audio {

class ConsoleDetection {
public:
    // "vvvv:pppp" entries (hexadecimal USB vendor and product ids) separated
    // by ";". The maker's ids are not known: four placeholders that match no
    // product.
    static const QString kControllerIds;
    // Names that the maker's controllers give their audio devices, ";"-separated.
    static const QString kModelNames;

    // True when a USB device matches an entry of `controllerIds`. Malformed
    // entries match nothing. First runs the controller refresh hook.
    static bool isConsolePresent(const QString& controllerIds);

    // Run by isConsolePresent before it looks: the start-up installs the
    // controller engine's device listing here (held back until the main window
    // is painted) and removes it at the shut-down. Empty: nothing is run.
    static void setControllerRefresh(std::function<void()> refresh);
};

} // namespace dj::audio
