// Builds the live main window without the engine, shows it at the size
// given, lets the layouts settle and saves a picture of it:
//
//   orvane_skin_screenshot <width> <height> <output.png> [<panel expression> | <property>:<channel>:<value> ...]
//
// Each panel expression ("panel_sliders_A^panel_sliders_empty_A",
// "A_sampler;B_arranger") is handed to the window in turn as the engine's
// panel report, before the picture is taken. An argument of a property's
// number, a channel and a value joined by ":" is an engine report instead,
// that the window hands to its views, in the order given, once the window is
// shown and laid out: "104:1:1" moves deck 1's hot-cue row one button on,
// "114:1:64" reports a 64-beat loop on deck 1, "103:0:0" extends the browser.
// A value that is not a number is a text ("67:20001:1 Kick" names deck 2's
// first sequencer pad), except for the sample slots' report (45), whose value
// names the slots in order, separated by commas, each at half volume, the
// first selected ("45:1:HiHat,Snare,Kick,Ride" as deck 1's kit at the start).
//
// Run it on a display, e.g. under Xvfb:
//   xvfb-run -a -s "-screen 0 1920x1080x24" orvane_skin_screenshot 1432 600 skin.png
// HOME and the XDG folders point at a temporary folder before anything is
// read, so the user's settings are never touched.
#include "app/core/dark_theme.h"
#include "audio/engine/types/panel_info.h"
#include "screenshot_arguments.h"
#include "tool_input.h"
#include "ui/skin/resizable_skin_view.h"

#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtCore/QVariant>
#include <QtWidgets/QApplication>

#include <cstdio>
#include <vector>

using screenshot::parseReport;
using screenshot::parseSize;
using screenshot::Report;

int main(int argc, char** argv)
{
    int width = 0;
    int height = 0;
    if (argc < 4 || !parseSize(argv[1], 1, &width) || !parseSize(argv[2], 1, &height)) {
        std::fputs("usage: orvane_skin_screenshot <width> <height> <output.png>"
                   " [<panel expression> | <property>:<channel>:<value> ...]\n",
                   stderr);
        return toolinput::kExitUsage;
    }
    QTemporaryDir home;
    if (!home.isValid()) {
        std::fputs("orvane_skin_screenshot: no temporary folder\n", stderr);
        return toolinput::kExitFailed;
    }
    toolinput::useHomeFolder(home.path().toStdString());
    QApplication app(argc, argv);
    dj::apply_dark_theme();  // the program's look, as the program's start-up sets it

    dj::view::resizable_skin_view window(nullptr);
    window.resize(width, height);
    window.show();
    std::vector<Report> reports;
    for (int i = 4; i < argc; ++i) {
        Report report{};
        if (parseReport(argv[i], &report)) {
            reports.push_back(report);
        } else {
            dj::Panel_info panel;
            panel.name = QString::fromLocal8Bit(argv[i]);
            window.received_audio_property_changed(dj::AUDIO_panel, 0, QVariant::fromValue(panel));
        }
    }

    QTimer::singleShot(250, &app, [&] {
        for (const Report& report : reports)
            window.received_audio_property_changed(dj::AUDIOEnum(report.property), report.channel, report.value);
    });
    const QString output = QString::fromLocal8Bit(argv[3]);
    int code = toolinput::kExitFailed;
    QTimer::singleShot(500, &app, [&] {
        const QImage picture = window.grab().toImage();
        if (picture.save(output, "PNG")) {
            std::printf("%s: %d x %d\n", argv[3], picture.width(), picture.height());
            code = 0;
        } else {
            std::fprintf(stderr, "orvane_skin_screenshot: cannot write %s\n", argv[3]);
        }
        window.hide();
        QCoreApplication::exit(code);
    });
    app.exec();
    return code;
}
