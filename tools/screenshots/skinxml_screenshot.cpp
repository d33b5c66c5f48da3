// Builds the views of a skin file in a window of the views' test bench, at
// the size given, and saves a picture of it:
//
//   orvane_skinxml_screenshot <skin.xml> <width> <height> <output.png> [<property>:<channel>:<value> ...]
//
// The skin file is read with the skin model's guarded reader; its texture is
// the file its root names, beside it. Each view is made from its element's
// model form and connected to the window; the window takes the root's size
// and the root's deck colours. Asked for another size, a resizable skin is
// rescaled to it, a fixed-size skin is drawn at its own size (and the tool
// says so). Elements that have no view (browser, grabzone, slider2d,
// scratch) are outlined in the picture with their tag's name. Each trailing
// argument is an engine report (the property's number, the channel and a
// value, as orvane_skin_screenshot takes them), handed to the views through
// the bench's engine once the window is shown.
//
// A file the reader refuses, a texture that is missing or does not read as an
// image, and a root size outside 1 to 16384 are refused with the reason, the
// line and the column; nothing is drawn and the status is 1.
//
// Run it on a display, e.g. under Xvfb:
//   xvfb-run -a -s "-screen 0 1920x1080x24" orvane_skinxml_screenshot skin.xml 1280 800 skin.png
// Settings live in a temporary folder that is removed at exit.
#include "app/core/dark_theme.h"
#include "screenshot_arguments.h"
#include "skinxml/skin.h"
#include "support/test_environment.h"
#include "ui/support/skin_model_window.h"
#include "ui/support/views_bench.h"

#include <QtGui/QPainter>
#include <QtWidgets/QApplication>

#include <cstdio>
#include <vector>

namespace {

using orvane::test::views::BenchEngine;
using orvane::test::views::SkinModelWindow;
using orvane::test::views::TestWindow;
using orvane::test::views::UnbuiltElement;
using screenshot::Report;

constexpr int kExitRefused = 1;
constexpr int kExitUsage = 2;

// Outlines, in the accent colour, each element that has no view, with its tag.
void outlineUnbuilt(QImage& picture, const std::vector<UnbuiltElement>& unbuilt, double zoomX, double zoomY)
{
    QPainter painter(&picture);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(13);
    painter.setFont(font);
    for (const UnbuiltElement& element : unbuilt) {
        const QRectF rect(element.rect.x() * zoomX, element.rect.y() * zoomY, element.rect.width() * zoomX,
                          element.rect.height() * zoomY);
        if (rect.isEmpty())
            continue;
        painter.setPen(QPen(QColor(0x49, 0x9e, 0xb5), 1, Qt::DashLine));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(rect.adjusted(0.5, 0.5, -0.5, -0.5));
        painter.setPen(QColor(0x82, 0xe8, 0xff));
        painter.drawText(rect.adjusted(6, 4, -6, -4), Qt::AlignLeft | Qt::AlignTop, element.tag);
    }
}

}  // namespace

int main(int argc, char** argv)
{
    int width = 0;
    int height = 0;
    std::vector<Report> reports;
    bool usable = argc >= 5 && screenshot::parseSize(argv[2], 1, &width) && screenshot::parseSize(argv[3], 1, &height);
    for (int i = 5; usable && i < argc; ++i) {
        Report report{};
        usable = screenshot::parseReport(argv[i], &report);
        reports.push_back(report);
    }
    if (!usable) {
        std::fputs("usage: orvane_skinxml_screenshot <skin.xml> <width> <height> <output.png>"
                   " [<property>:<channel>:<value> ...]\n",
                   stderr);
        return kExitUsage;
    }
    // Keeps the user's settings out of reach; the display stays the caller's.
    orvane::test::isolateEnvironmentKeepingPlatform();
    QApplication app(argc, argv);
    dj::apply_dark_theme();

    const QString file = QString::fromLocal8Bit(argv[1]);
    dj::model::skin document;
    orvane::test::views::SkinRefusal refusal;
    if (!orvane::test::views::readSkinForWindow(file, document, refusal)) {
        std::fprintf(stderr, "%s:%d:%d: %s\n", argv[1], refusal.line, refusal.column, qPrintable(refusal.reason));
        return kExitRefused;
    }

    int status = kExitRefused;
    {
        BenchEngine engine;
        TestWindow window;
        window.setAutoFillBackground(true);
        window.setPalette(QPalette(QColor(0, 0, 0)));
        SkinModelWindow built(document, window);
        engine.connect(&window);
        const QSize root = built.rootSize();
        double zoomX = 1.0;
        double zoomY = 1.0;
        if (QSize(width, height) != root && document.resizable()) {
            zoomX = double(width) / root.width();
            zoomY = double(height) / root.height();
            window.resize(width, height);
        } else if (QSize(width, height) != root) {
            std::printf("%s: the skin is not resizable; drawn at its own size %d x %d\n", argv[1], root.width(),
                        root.height());
        }
        // As the window's first resize does: every view takes its size, also
        // at 1 : 1 (views that scale their pictures make them here).
        built.rescale(float(zoomX), float(zoomY));
        window.show();
        QApplication::processEvents();
        for (const Report& report : reports)
            engine.report(dj::AUDIOEnum(report.property), report.channel, report.value);
        engine.settle();
        QApplication::processEvents();
        QImage picture = window.grab().toImage();
        outlineUnbuilt(picture, built.unbuilt(), zoomX, zoomY);
        if (picture.save(QString::fromLocal8Bit(argv[4]), "PNG")) {
            std::printf("%s: %d x %d\n", argv[4], picture.width(), picture.height());
            status = 0;
        } else {
            std::fprintf(stderr, "orvane_skinxml_screenshot: cannot write %s\n", argv[4]);
        }
    }
    return status;
}
