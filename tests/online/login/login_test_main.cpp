// Main of the login window tests: an isolated environment, Chromium told to
// make no connection of its own (only the loopback pages the tests load),
// OpenGL contexts shared as Qt WebEngine requires, then every test.
#include "support/test_environment.h"

#include <QtCore/QByteArray>
#include <QtWidgets/QApplication>

#include <gtest/gtest.h>

namespace {

void keepChromiumOffline()
{
    QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    flags += " --disable-background-networking --disable-component-update --no-pings"
             " --dns-prefetch-disable --no-proxy-server";
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags.trimmed());
}

}  // namespace

int main(int argc, char** argv)
{
    orvane::test::isolateEnvironment();
    keepChromiumOffline();
    ::testing::InitGoogleTest(&argc, argv);
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
