#pragma once
// The start of the skin's picture tools: checks the one argument (the PNG to
// write), keeps QT_QPA_PLATFORM (offscreen unless it says otherwise), puts
// the settings into a temporary folder, installs the skin's font
// substitutes, builds the views' bench engine and a shown "resizable_skin"
// window wired to it, lets `draw` make the picture and saves it.
//
//   int main(int argc, char** argv) { return runSkinSheet(argc, argv, "orvane_x_sheet", &sheet); }
#include "support/test_environment.h"
#include "ui/skin/elements/skin_fonts.h"
#include "ui/support/views_bench.h"

#include <QtGui/QImage>
#include <QtWidgets/QApplication>

#include <cstdio>
#include <functional>

namespace orvane::test::views {

inline int runSkinSheet(int argc, char** argv, const char* tool, const std::function<QImage(TestWindow&)>& draw)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output.png>\n", tool);
        return 2;
    }
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    orvane::test::isolateEnvironment();
    if (!platform.isEmpty())
        qputenv("QT_QPA_PLATFORM", platform);
    QApplication app(argc, argv);
    dj::view::install_skin_font_substitutes();

    int status = 1;
    {
        BenchEngine engine;
        TestWindow window;
        engine.connect(&window);
        window.show();
        QApplication::processEvents();
        const QImage picture = draw(window);
        status = picture.save(QString::fromLocal8Bit(argv[1]), "PNG") ? 0 : 1;
        if (status != 0)
            std::fprintf(stderr, "cannot write %s\n", argv[1]);
    }
    return status;
}

}  // namespace orvane::test::views
