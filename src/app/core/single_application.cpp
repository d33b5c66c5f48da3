/*
 * The instance lock decides which process is first. The first process listens on a local socket,
 * while later ones connect, send one length-prefixed message and wait for a one-byte receipt. The
 * receiver reads each connection until a whole message has arrived, then acknowledges it,
 * disconnects, optionally raises the activation window and emits messageReceived. takeOver() lets
 * a later instance become the first one once the lock has been freed.
 */
#include "app/core/single_application.h"

#include <QtCore/QDataStream>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QDebug>
#include <QtCore/QDir>
#include <QtCore/QLockFile>
#include <QtCore/QStandardPaths>
#include <QtCore/QThread>
#include <QtGui/QWindow>
#include <QtWidgets/QWidget>
#include <QtNetwork/QLocalServer>
#include <QtNetwork/QLocalSocket>

namespace dj {

namespace {

// A message travels as a 32-bit big-endian byte count and its UTF-8 bytes;
// the receiver answers one byte once it has read it.
constexpr char kReceipt = '\x06';

QString runtimeFolder()
{
    // Falls back to the temporary folder when no runtime folder is reported.
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        folder = QDir::tempPath();
    return folder;
}

QByteArray frame(const QString& message)
{
    const QByteArray text = message.toUtf8();
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::BigEndian);
    // The prefix counts UTF-8 bytes, not characters: "é" sends 2. The text is appended raw rather
    // than streamed, because streaming a QByteArray would add a second length.
    out << quint32(text.size());
    bytes.append(text);
    return bytes;
}

// Milliseconds left for a wait; -1 (no limit) for a deadline that never ends.
int remaining(const QDeadlineTimer& deadline)
{
    if (deadline.isForever())
        return -1;
    // Clamped at 0, because a negative wait would be taken as no limit by the waitFor calls.
    return int(qMax<qint64>(0, deadline.remainingTime()));
}

} // namespace

SingleApplication::SingleApplication(int& argc, char** argv, const QString& key)
    : QApplication(argc, argv)
    , m_key(key)
    , m_lock(std::make_unique<QLockFile>(lockFilePath(key)))
{
    // The age of the lock says nothing: the first instance keeps it for its
    // whole run. Only a lock whose owner process is gone is stale.
    m_lock->setStaleLockTime(0);
    // A zero timeout returns at once whether or not the lock is taken.
    if (m_lock->tryLock(0)) {
        startServer();
        return;
    }
    // Only LockFailedError means another process holds the lock. Any other error leaves this
    // instance counted as first, but with no server.
    m_running = m_lock->error() == QLockFile::LockFailedError;
    if (!m_running)
        qDebug() << "The instance lock" << lockFilePath(key) << "could not be created:" << int(m_lock->error());
}

SingleApplication::~SingleApplication()
{
    if (m_server)
        m_server->close();
    // Releasing the lock lets a waiting later instance's takeOver() succeed.
    m_lock->unlock();
}

QString SingleApplication::lockFilePath(const QString& key)
{
    return runtimeFolder() + QLatin1Char('/') + key + QStringLiteral(".lock");
}

QString SingleApplication::serverName(const QString& key)
{
    return runtimeFolder() + QLatin1Char('/') + key + QStringLiteral(".socket");
}

bool SingleApplication::isRunning() const
{
    return m_running;
}

void SingleApplication::startServer()
{
    const QString name = serverName(m_key);
    // We hold the lock, so a socket file left here belongs to a dead instance.
    QLocalServer::removeServer(name);
    m_server = new QLocalServer(this);
    // Restricts the socket to the current user.
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, &SingleApplication::acceptConnections);
    if (!m_server->listen(name))
        qDebug() << "The instance socket" << name << "could not be opened:" << m_server->errorString();
}

void SingleApplication::acceptConnections()
{
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        // A message may arrive in several chunks, so each readyRead retries the read until the
        // message is complete.
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readMessage(socket); });
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        // Bytes may already be buffered when the connection is accepted, so a first read is
        // attempted at once.
        readMessage(socket);
    }
}

void SingleApplication::readMessage(QLocalSocket* socket)
{
    // "done" marks a connection already answered or dropped, so later chunks are ignored. At least
    // the 4-byte length must be present.
    if (socket->property("done").toBool() || socket->bytesAvailable() < qint64(sizeof(quint32)))
        return;
    // Peeking leaves the length in the buffer until the whole message is there, so a partial read
    // can start over.
    QByteArray head = socket->peek(sizeof(quint32));
    QDataStream in(head);
    in.setByteOrder(QDataStream::BigEndian);
    quint32 size = 0;
    in >> size;
    // Example: a length of 70000 exceeds 65536, so the connection is aborted without a receipt.
    if (size > kMaxMessageBytes) {
        qDebug() << "A message of" << size << "bytes from another instance was dropped";
        socket->setProperty("done", true);
        socket->abort();
        return;
    }
    if (socket->bytesAvailable() < qint64(sizeof(quint32) + size))
        return;
    socket->skip(sizeof(quint32));
    const QString message = QString::fromUtf8(socket->read(size));
    // Marked done before replying, so data arriving during the reply is not read as a new message.
    socket->setProperty("done", true);
    socket->write(&kReceipt, 1);
    socket->flush();
    // The disconnect triggers the deleteLater connected in acceptConnections().
    socket->disconnectFromServer();
    // The window is raised before listeners see the message.
    if (m_activateOnMessage)
        activateWindow();
    emit messageReceived(message);
}

bool SingleApplication::sendMessage(const QString& message, int timeoutMs)
{
    if (!m_running)
        return false;
    const QByteArray bytes = frame(message);
    // Applies the receiver's limit before sending, so nothing is sent that would be dropped.
    if (bytes.size() - qsizetype(sizeof(quint32)) > qsizetype(kMaxMessageBytes))
        return false;
    // One deadline covers the connect, write and receipt phases together; -1 never expires.
    const QDeadlineTimer deadline(timeoutMs);
    QLocalSocket socket;
    // The first instance may hold the lock a moment before it listens.
    for (;;) {
        socket.connectToServer(serverName(m_key));
        if (socket.waitForConnected(remaining(deadline)))
            break;
        if (deadline.hasExpired())
            return false;
        // Retries every 20 ms, or sooner near the end: with 7 ms left it sleeps 7.
        QThread::msleep(deadline.isForever() ? 20 : qMin(20, remaining(deadline)));
    }
    socket.write(bytes);
    while (socket.bytesToWrite() > 0) {
        if (!socket.waitForBytesWritten(remaining(deadline)))
            return false;
    }
    while (socket.bytesAvailable() < 1) {
        if (deadline.hasExpired() || !socket.waitForReadyRead(remaining(deadline)))
            return false;
    }
    char receipt = 0;
    // Only the agreed receipt byte counts as delivery.
    return socket.read(&receipt, 1) == 1 && receipt == kReceipt;
}

bool SingleApplication::takeOver()
{
    if (!m_running)
        return true;
    // Fails while the first instance still holds the lock.
    if (!m_lock->tryLock(0))
        return false;
    // From here on this process answers messages as the first instance.
    m_running = false;
    startServer();
    return true;
}

void SingleApplication::setActivationWindow(QWidget* window, bool activateOnMessage)
{
    m_activationWindow = window;
    m_activateOnMessage = activateOnMessage;
}

QWidget* SingleApplication::activationWindow() const
{
    return m_activationWindow;
}

void SingleApplication::activateWindow()
{
    QWidget* window = m_activationWindow;
    if (!window)
        return;
    // Clears only the minimized flag and keeps the other state bits, such as maximized.
    window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    window->show();
    window->raise();
    window->activateWindow();
    // The native window is asked for activation as well, for platforms where activateWindow()
    // alone does not bring it forward.
    if (QWindow* handle = window->windowHandle())
        handle->requestActivate();
}

} // namespace dj

#include "moc_single_application.cpp"
