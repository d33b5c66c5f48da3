#pragma once
// An application object that knows whether another instance of the program
// runs for the same user and session, and hands messages over to it.
//
// The first instance holds a lock file and listens on a local socket, both in
// the runtime folder (XDG_RUNTIME_DIR, or Qt's per-user fallback when it is
// unset), so processes with different runtime folders never see each other.
// A lock left behind by a killed instance is recognised as stale and taken
// over. Later instances find the lock held: isRunning() is true and
// sendMessage() delivers a text to the first instance, which emits
// messageReceived() and, when asked to, brings its activation window to the
// front (best effort on Wayland: raise and request activation).
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtWidgets/QApplication>

#include <memory>

class QLocalServer;
class QLocalSocket;
class QLockFile;

namespace dj {

class SingleApplication : public QApplication {
    Q_OBJECT
public:
    // `key` names the lock file and the socket inside the runtime folder.
    SingleApplication(int& argc, char** argv, const QString& key = QStringLiteral("orvane-40"));
    ~SingleApplication() override;

    // True when another instance held the lock when this one started.
    bool isRunning() const;

    // Sends `message` to the running instance and waits at most `timeoutMs`
    // (-1: without limit) for its receipt. False when this is the first
    // instance, nothing listens, or the time runs out.
    bool sendMessage(const QString& message, int timeoutMs = 5000);

    // For a later instance whose message did not arrive: when the running
    // instance has ended meanwhile (its lock is free now), takes the lock and
    // becomes the first instance. True when this is the first instance.
    bool takeOver();

    // The window raised when a message arrives (with activateOnMessage) and
    // by activateWindow(). Null clears it.
    void setActivationWindow(QWidget* window, bool activateOnMessage = true);
    QWidget* activationWindow() const;

    // Shows, raises and activates the activation window, if any.
    void activateWindow();

    // The lock file and the socket of `key` in the runtime folder.
    static QString lockFilePath(const QString& key);
    static QString serverName(const QString& key);

    // The longest message accepted; longer ones are dropped.
    static constexpr quint32 kMaxMessageBytes = 64 * 1024;

signals:
    void messageReceived(const QString& message);

private:
    void startServer();
    void acceptConnections();
    void readMessage(QLocalSocket* socket);

    QString m_key;
    std::unique_ptr<QLockFile> m_lock;
    bool m_running = false;
    QLocalServer* m_server = nullptr;
    QPointer<QWidget> m_activationWindow;
    bool m_activateOnMessage = false;
};

} // namespace dj
