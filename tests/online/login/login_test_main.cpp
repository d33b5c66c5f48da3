// Main of the login window tests: an isolated environment, Chromium prepared
// as the program prepares it (no connections of its own, shared OpenGL
// contexts), then every test.
#include "online/login/chromium_setup.h"
#include "support/test_environment.h"

#include <QtWidgets/QApplication>

#include <gtest/gtest.h>

#include <dlfcn.h>

namespace {

// Shared OpenGL contexts on the X display load Mesa's software driver, which
// is unloaded at the end; kept loaded, the leak report can name it.
void keepGlDriverLoaded()
{
    dlopen("/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so", RTLD_NOW | RTLD_NODELETE);
}

}  // namespace

int main(int argc, char** argv)
{
    orvane::test::isolateEnvironment();
    dj::online::prepareChromium();
    keepGlDriverLoaded();
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
