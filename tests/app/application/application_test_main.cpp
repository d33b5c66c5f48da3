// Main of the application object tests: the isolated environment of every
// test process, then the program's own application object instead of a plain
// QApplication. Being alone in its runtime folder, it is the first instance.
// The offscreen screen is 1920 x 1080 (the platform's own is 800 x 800,
// narrower than the main window's minimum of 1024 x 600).
#include "support/test_environment.h"

#include "app/core/qt_generic_application.h"

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    orvane::test::isolateEnvironment();
    orvane::test::useOffscreenScreen(1920, 1080);
    ::testing::InitGoogleTest(&argc, argv);
    QtGenericApplication app(argc, argv, true);
    return RUN_ALL_TESTS();
}
