// Builds the skin's main form on a main window without the engine, shows it
// at the size given, lets the layouts settle and saves a picture of it:
//
//   orvane_skin_screenshot <width> <height> <output.png> [<panel expression> | <property>:<channel>:<value> ...]
//
// Each panel expression ("panel_sliders_A^panel_sliders_empty_A", "A_sampler")
// is applied in turn to the panels of the small panel forms and of the deck
// panel forms, as the live window applies the engine's panel reports, before
// the picture is taken. An argument of three numbers joined by ":" is an
// engine report instead (the property's number, the channel and a value) that
// the window hands to its views, in the order given, once the window is shown
// and laid out: "104:1:1" moves deck 1's hot-cue row one button on, "114:1:64"
// reports a 64-beat loop on deck 1.
//
// Run it on a display, e.g. under Xvfb:
//   xvfb-run -a -s "-screen 0 1920x1080x24" orvane_skin_screenshot 1432 600 skin.png
// HOME and the XDG folders point at a temporary folder before anything is
// read, so the user's settings are never touched. The forms that the live
// window sets up on the main form's containers are added to Forms and buildForms().
#include "app/core/dark_theme.h"
#include "tool_input.h"
#include "ui/elements/gui_view.h"
#include "ui/skin/elements/skin_fonts.h"
#include "ui/support/small_forms.h"
#include "ui_deck1_panel_widget.h"
#include "ui_deck2_panel_widget.h"
#include "ui_resizable_skin.h"

#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtGui/QCloseEvent>
#include <QtGui/QResizeEvent>
#include <QtWidgets/QApplication>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// The main window as the skin's containers expect it: it announces every
// resize, and a close only ends the program (no quit question).
class ScreenshotWindow : public dj::view::GUIView {
    Q_OBJECT
public:
    ScreenshotWindow() : GUIView(nullptr) {}

signals:
    void send_resize_event(int width, int height);

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        GUIView::resizeEvent(event);
        emit send_resize_event(width(), height());
    }
    void closeEvent(QCloseEvent* event) override { event->accept(); }
};

// The window's forms: the main form first, then those set up on its containers.
struct Forms {
    Ui_resizable_skin main;
    Ui_deck1_panel_widget deck1;
    Ui_deck2_panel_widget deck2;
    orvane::test::views::SmallForms small;
};

void buildForms(Forms& forms, dj::view::GUIView* window)
{
    forms.main.setupUi(window);
    forms.deck1.setupUi(forms.main.Deck1_subwidget);
    forms.deck2.setupUi(forms.main.Deck2_subwidget);
    forms.small.setupOn(forms.main);
}

// Enters the deck panel forms' panels as the live window does, deck 1's form
// first, then the two record panels by name only.
void registerDeckPanels(const Forms& forms, orvane::test::views::PanelRegistry& panels)
{
    panels.addDeckForm(forms.deck1);
    panels.addDeckForm(forms.deck2);
    panels.addWidgets({forms.deck1.record_panel_deck1, forms.deck2.record_panel_deck2});
}

struct Report {
    int property;
    int channel;
    double value;
};

bool parseReport(const char* text, Report* report)
{
    const QStringList parts = QString::fromLocal8Bit(text).split(QLatin1Char(':'));
    if (parts.size() != 3)
        return false;
    bool propertyOk = false;
    bool channelOk = false;
    bool valueOk = false;
    report->property = parts[0].toInt(&propertyOk);
    report->channel = parts[1].toInt(&channelOk);
    report->value = parts[2].toDouble(&valueOk);
    return propertyOk && channelOk && valueOk && report->property >= 0;
}

bool parseSize(const char* text, int lowest, int* value)
{
    char* end = nullptr;
    const long parsed = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || parsed < lowest || parsed > 16384)
        return false;
    *value = int(parsed);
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
    dj::view::install_skin_font_substitutes();

    ScreenshotWindow window;
    Forms forms;
    buildForms(forms, &window);
    window.resize(width, height);
    window.show();
    orvane::test::views::PanelRegistry panels = forms.small.registry();
    registerDeckPanels(forms, panels);
    std::vector<Report> reports;
    for (int i = 4; i < argc; ++i) {
        Report report{};
        if (parseReport(argv[i], &report))
            reports.push_back(report);
        else
            panels.apply(QString::fromLocal8Bit(argv[i]));
    }

    QTimer::singleShot(250, &app, [&] {
        for (const Report& report : reports)
            window.received_audio_property_changed(dj::AUDIOEnum(report.property), report.channel,
                                                   QVariant(report.value));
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

#include "skin_screenshot.moc"
