// Main of the secret store tests: an isolated environment, then a session
// bus (dbus-daemon) and a Secret Service (gnome-keyring-daemon, its login
// keyring unlocked with a password on standard input) of this process's own,
// started before anything touches D-Bus and stopped by their process ids
// after the last test. A missing program skips every test with a message.
#include "keyring_session.h"
#include "support/test_environment.h"

#include <QtWidgets/QApplication>

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    orvane::test::isolateEnvironment();
    ::testing::InitGoogleTest(&argc, argv);
    orvane::test::KeyringSession& session = orvane::test::KeyringSession::instance();
    session.start();
    int result = 0;
    {
        QApplication app(argc, argv);
        result = RUN_ALL_TESTS();
    }
    session.stop();
    return result;
}
