// Main of the login window tests: an isolated environment, Chromium prepared
// as the program prepares it (no connections of its own, shared OpenGL
// contexts), then every test.
#include "online/login/chromium_setup.h"
#include "support/test_environment.h"

#include <QtWidgets/QApplication>

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    orvane::test::isolateEnvironment();
    dj::online::prepareChromium();
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
