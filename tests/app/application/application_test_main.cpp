// Main of the application object tests: the isolated environment of every
// test process, then the program's own application object instead of a plain
// QApplication. Being alone in its runtime folder, it is the first instance.
// The offscreen screen is 1920 x 1080 (the platform's own is 800 x 800,
// narrower than the main window's minimum of 1024 x 600).
#include "support/test_environment.h"

#include "app/core/qt_generic_application.h"

#include <QtCore/QDir>
#include <QtCore/QFile>

#include <gtest/gtest.h>

namespace {

void useFullHdOffscreenScreen()
{
    if (qgetenv("QT_QPA_PLATFORM") != "offscreen")
        return;
    const QString path = QDir(orvane::test::isolatedRoot()).filePath(QStringLiteral("offscreen-screen.json"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return;
    file.write(R"({"screens": [{"name": "offscreen", "x": 0, "y": 0, "width": 1920, "height": 1080,)"
               R"( "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
    file.close();
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + path.toLocal8Bit());
}

}  // namespace

int main(int argc, char** argv)
{
    orvane::test::isolateEnvironment();
    useFullHdOffscreenScreen();
    ::testing::InitGoogleTest(&argc, argv);
    QtGenericApplication app(argc, argv, true);
    return RUN_ALL_TESTS();
}
