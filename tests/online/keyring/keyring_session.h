#pragma once
// A private session bus with GNOME Keyring's Secret Service on it, for the
// tests of the secret store (see keyring_test_main.cpp).
#include <QtCore/QString>

#include <sys/types.h>

namespace orvane::test {

class KeyringSession {
public:
    static KeyringSession& instance();

    // Starts the bus and the keyring, points DBUS_SESSION_BUS_ADDRESS at the
    // bus and waits until "org.freedesktop.secrets" is owned on it.
    void start();
    void stop();

    bool running() const { return m_failure.isEmpty(); }
    // Why the store is missing (a program not installed, a start that failed).
    QString failure() const { return m_failure; }

private:
    bool startBus();
    bool startKeyring();
    bool secretsOwned() const;
    static void keepProcessOnBusLoss();

    pid_t m_bus = -1;
    pid_t m_keyring = -1;
    QString m_failure = QStringLiteral("not started");
};

}  // namespace orvane::test
