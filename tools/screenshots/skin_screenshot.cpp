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
// An argument "scan:<channel>:<file>" runs the program's waveform scan of the
// file for that channel, as a sample slot does once its file is open
// ("scan:1001:bin/Samples/HiHat.m4a" draws deck 1's first slot): its length
// report, then the scan's reports. The picture waits until every scan has
// ended.
//
// The waveforms take the colours of a first start: the general settings
// page is built as the program's start-up builds it, and with no theme
// stored it applies the first theme of colors.xml.
//
// Run it on a display, e.g. under Xvfb:
//   xvfb-run -a -s "-screen 0 1920x1080x24" orvane_skin_screenshot 1432 600 skin.png
// HOME and the XDG folders point at a temporary folder before anything is
// read, so the user's settings are never touched.
#include "app/core/dark_theme.h"
#include "audio/engine/types/audio_length.h"
#include "audio/engine/types/panel_info.h"
#include "dsp/analysis/peak_scanner.h"
#include "screenshot_arguments.h"
#include "settings/settings_general_ui.h"
#include "tool_input.h"
#include "ui/skin/resizable_skin_view.h"

#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtCore/QVariant>
#include <QtWidgets/QApplication>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

using screenshot::parseReport;
using screenshot::parseSize;
using screenshot::Report;

namespace {

// A waveform scan of one file for one channel, with the arrays it fills.
struct Scan {
    int channel = 0;
    QString path;
    dj::AUDIOLength length;
    std::unique_ptr<dj::audio::BassDetectPeaksThread> scanner;
    bool ended = false;
};

// True when `text` is "scan:<channel>:<file>" with a whole-number channel.
bool parseScan(const char* text, Scan* scan)
{
    const QString argument = QString::fromLocal8Bit(text);
    if (!argument.startsWith(QLatin1String("scan:")) || argument.count(QLatin1Char(':')) < 2)
        return false;
    bool ok = false;
    scan->channel = argument.section(QLatin1Char(':'), 1, 1).toInt(&ok);
    scan->path = argument.section(QLatin1Char(':'), 2);
    return ok && !scan->path.isEmpty();
}

// Hands the window the scan's length report and starts the scan, whose
// reports go to the window too; `finished` runs once the scan has ended.
bool startScan(Scan& scan, dj::view::resizable_skin_view& window, const std::function<void()>& finished)
{
    const double seconds = toolinput::lengthInSeconds(scan.path.toStdString());
    if (seconds <= 0.0)
        return false;
    const int count = dj::audio::BassDetectPeaksThread::pointCount(seconds);
    scan.length.length = seconds;
    scan.length.peaks = dj::makeSharedArray<float>(std::size_t(count) * 2);
    scan.length.averages = dj::makeSharedArray<float>(std::size_t(count));
    scan.length.colours = dj::makeSharedArray<unsigned int>(std::size_t(count));
    scan.length.count = count;
    scan.length.path = scan.path;
    window.received_audio_property_changed(dj::AUDIO_length, scan.channel, QVariant::fromValue(scan.length));
    scan.scanner = std::make_unique<dj::audio::BassDetectPeaksThread>(scan.path, scan.channel, scan.length.peaks,
                                                                      scan.length.averages, scan.length.colours);
    QObject::connect(scan.scanner.get(), &dj::audio::BassDetectPeaksThread::peak_detected, &window,
                     [&window, &scan, finished](dj::AUDIOEnum property, int channel, const QVariant& value) {
                         window.received_audio_property_changed(property, channel, value);
                         if (property == dj::AUDIO_peak_scan_finished && !scan.ended) {
                             scan.ended = true;
                             finished();
                         }
                     });
    scan.scanner->start();
    return true;
}

}  // namespace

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
    const dj::settings_general_ui generalPage(nullptr);  // the waveform colours, as at the start-up

    dj::view::resizable_skin_view window(nullptr);
    window.resize(width, height);
    window.show();
    std::vector<Report> reports;
    std::vector<Scan> scans;
    for (int i = 4; i < argc; ++i) {
        Report report{};
        Scan scan;
        if (parseScan(argv[i], &scan)) {
            scans.push_back(std::move(scan));
        } else if (parseReport(argv[i], &report)) {
            reports.push_back(report);
        } else {
            dj::Panel_info panel;
            panel.name = QString::fromLocal8Bit(argv[i]);
            window.received_audio_property_changed(dj::AUDIO_panel, 0, QVariant::fromValue(panel));
        }
    }

    const QString output = QString::fromLocal8Bit(argv[3]);
    int code = toolinput::kExitFailed;
    // The picture follows the reports by a quarter of a second and waits for
    // the last scan.
    bool reported = false;
    const auto takePicture = [&] {
        if (!reported || !std::all_of(scans.begin(), scans.end(), [](const Scan& scan) { return scan.ended; }))
            return;
        const QImage picture = window.grab().toImage();
        if (picture.save(output, "PNG")) {
            std::printf("%s: %d x %d\n", argv[3], picture.width(), picture.height());
            code = 0;
        } else {
            std::fprintf(stderr, "orvane_skin_screenshot: cannot write %s\n", argv[3]);
        }
        window.hide();
        QCoreApplication::exit(code);
    };
    QTimer::singleShot(250, &app, [&] {
        for (const Report& report : reports)
            window.received_audio_property_changed(dj::AUDIOEnum(report.property), report.channel, report.value);
        for (Scan& scan : scans) {
            const bool started = startScan(scan, window, takePicture);
            if (!started) {
                std::fprintf(stderr, "orvane_skin_screenshot: cannot decode %s\n", qPrintable(scan.path));
                QCoreApplication::exit(toolinput::kExitFailed);
                return;
            }
        }
        QTimer::singleShot(250, &app, [&] {
            reported = true;
            takePicture();
        });
    });
    app.exec();
    scans.clear();
    return code;
}
