/*
 * Runs the version check and the installer download over one QNetworkAccessManager, with one reply
 * at a time held in m_reply. get_new_version and get_setup start a request through start_transfer,
 * which wires the reply to check_headers, receive_data, follow_redirect, data_transfer_progress
 * and read_file. read_file then hands the finished reply to finish_check or finish_download
 * according to m_status. Failures of a running transfer end in fail_check or fail_download, which
 * drop the reply, stop the silence timer and, for a download, discard the unsaved file. get_setup
 * needs a preceding check that found a newer version, since only that fills m_setupName.
 */
#include "settings/update_checker.h"

#include "online/net/request_rules.h"
#include "online/net/service_addresses.h"
#include "online/net/time_limit.h"
#include "settings/version_answer.h"

#include <QtCore/QDebug>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QSaveFile>
#include <QtCore/QStandardPaths>
#include <QtCore/QStorageInfo>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkProxy>
#include <QtNetwork/QNetworkReply>
#include <QtNetwork/QNetworkRequest>

#include <cerrno>

#ifndef ORVANE_UPDATE_URL
// An empty build value leaves configured_url with only the environment variable as a source; an
// empty result means has_server() is false.
#define ORVANE_UPDATE_URL ""
#endif
#ifndef ORVANE_VERSION_STRING
// The running program's version, which read_version_answer compares the server's answer against.
#define ORVANE_VERSION_STRING "2.0.99 build 4563"
#endif

namespace dj::common {
namespace {

// Used both as the request's own redirect cap and as the bound on follow_redirect's list of
// visited addresses.
constexpr int kMaxRedirects = 5;

// Gives 0 when no HTTP status has arrived, since toInt of an empty attribute yields 0.
int httpStatus(const QNetworkReply* reply)
{
    return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
}

// A web page (a captive portal's page, a server's own page) where a file was
// asked for.
bool isWebPage(const QNetworkReply* reply)
{
    // Matches by prefix with case ignored, so "TEXT/HTML; charset=utf-8" also counts as a web
    // page.
    return reply->header(QNetworkRequest::ContentTypeHeader).toString().trimmed().startsWith(QLatin1String("text/html"),
                                                                                              Qt::CaseInsensitive);
}

QString webPageInsteadOfInstaller()
{
    return updateChecker::tr(
        "The installer could not be downloaded: the server answered with a web page instead of the installer");
}

QString redirectLoop()
{
    return updateChecker::tr("the server sends the request round in a redirect loop");
}

QString installerTooLarge(qint64 limit)
{
    return updateChecker::tr("The installer could not be downloaded: it is larger than %1 bytes").arg(limit);
}

// A write failed for want of room: the disk or the user's quota is full, or
// the file may not grow further.
bool outOfRoom(int error, const QString& folder)
{
    // The errno values for no space on the device, quota exceeded and file too large.
    if (error == ENOSPC || error == EDQUOT || error == EFBIG)
        return true;
    // Otherwise a volume with zero bytes free also counts as full; a storage info that cannot be
    // read counts as not full.
    const QStorageInfo storage(folder);
    return storage.isValid() && storage.bytesAvailable() == 0;
}

}  // namespace

QUrl updateChecker::configured_url()
{
    return online::configuredUrl("ORVANE_UPDATE_URL", ORVANE_UPDATE_URL);
}

QString updateChecker::version_file_name()
{
#ifdef Q_OS_MACOS
    return QStringLiteral("orvane_mac.txt");
#else
    return QStringLiteral("orvane_linux.txt");
#endif
}

bool updateChecker::is_allowed_url(const QUrl& url)
{
    return online::isAllowedUrl(url);
}

// The manager is parented to this object, so it is deleted along with the checker.
updateChecker::updateChecker(const QUrl& baseUrl, int silenceTimeoutMs, QObject* parent)
    : QObject(parent)
    , m_baseUrl(baseUrl)
    , m_silenceTimeoutMs(silenceTimeoutMs)
    , m_network(new QNetworkAccessManager(this))
    , m_version(QStringLiteral(ORVANE_VERSION_STRING))
{
    // A proxy has no business with a server on this machine.
    if (online::isLoopbackHost(m_baseUrl.host()))
        m_network->setProxy(QNetworkProxy::NoProxy);
    // Single shot: each start() restarts the countdown, so it fires only after a whole time-out
    // with no activity.
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &updateChecker::connection_timeout);
}

updateChecker::~updateChecker()
{
    // drop_reply disconnects the reply before aborting it, so its finished signal cannot reach
    // read_file while the checker is being destroyed.
    drop_reply();
    m_target.reset();  // an unfinished installer is not kept
}

// ------------------------------------------------------------ version check

void updateChecker::get_new_version()
{
    // A running download is ended through fail_download, which removes the partial file and emits
    // send_error with an empty text.
    if (m_status == Downloading)
        cancel_commands();
    drop_reply();
    m_status = Idle;
    m_progressCounter = 0;
    m_checkFailure.clear();
    m_answer.clear();
    // With no server, the status stays Idle and no check failure is recorded.
    if (!has_server()) {
        qDebug() << "***No update server is set.";
        return;
    }
    if (!is_allowed_url(m_baseUrl)) {
        fail_check(tr("the update address %1 is not a secure (https) address").arg(m_baseUrl.toDisplayString()));
        return;
    }
    m_status = Checking;
    m_reply = start_transfer(file_url(version_file_name()));
    // The whole-answer limit is added after the reply exists; the silence timer started in
    // start_transfer runs alongside it.
    online::limitTime(m_reply, m_checkTimeLimitMs);
}

void updateChecker::finish_check(QNetworkReply* reply)
{
    // The time limit aborted the reply, which finished at once.
    if (online::timedOut(reply)) {
        // For example, 15000 ms shows as "15" seconds and 2500 ms as "2.5".
        fail_check(tr("the server did not send the version answer within %1 seconds")
                       .arg(QString::number(m_checkTimeLimitMs / 1000.0)));
        return;
    }
    const QString failure = reply_failure(reply);
    if (!failure.isEmpty()) {
        fail_check(failure);
        return;
    }
    if (isWebPage(reply)) {
        fail_check(tr("the server answered with a web page instead of the version file"));
        return;
    }
    // Reads at most up to one byte past the limit, so an oversized answer is still seen as longer
    // than the limit without taking in the rest.
    m_answer += reply->read(kMaxVersionAnswerBytes + 1 - m_answer.size());
    const VersionAnswer answer = read_version_answer(m_version, m_answer);
    // The buffer is emptied before acting on the outcome, so no branch leaves bytes behind for a
    // later check.
    m_answer.clear();
    if (answer.outcome == VersionAnswer::Unreadable) {
        fail_check(answer.reason);
        if (answer.notANumber)
            emit send_error(QString());
        return;
    }
    // Compared covers both the up-to-date and the newer case; only the newer case fills
    // m_setupName for get_setup.
    m_status = Compared;
    if (answer.outcome == VersionAnswer::UpToDate) {
        qDebug() << "***Version up to date."
                 << QString(m_version).replace(QStringLiteral("build"), QStringLiteral("."));
        return;
    }
    qDebug() << "***New version available" << answer.version;
    // From here on, version_text() reports the offered version rather than the running one.
    m_version = answer.version;
    m_setupName = answer.setupName;
    emit new_version_found(m_version);
}

void updateChecker::fail_check(const QString& reason)
{
    // This can be called from inside the reply's own slots, because drop_reply disconnects before
    // aborting.
    drop_reply();
    m_timer.stop();
    m_answer.clear();
    m_status = Failed;
    m_checkFailure = reason;
    qWarning().noquote() << "***Could not read the update version:" << reason;
}

// ---------------------------------------------------------------- download

bool updateChecker::get_setup()
{
    drop_reply();
    m_target.reset();
    m_progressCounter = 0;
    // Reset to Compared first, so a refusal leaves the status as it was after a check, not
    // Downloading or Failed.
    m_status = Compared;
    // A refusal is reported: silent, the user's Yes would seem to start a download that never comes.
    const auto refuse = [this](const QString& message) {
        m_target.reset();
        qWarning().noquote() << "***" << message;
        emit send_error(message);
        return false;
    };
    if (!has_server() || !is_allowed_url(m_baseUrl))
        return refuse(tr("No update server is set."));
    if (m_setupName.isEmpty())
        return refuse(tr("The update server offers no installer for this version."));
    // m_setupName comes from the server's answer and is joined to the folder below, so it must
    // pass is_plain_file_name first.
    if (!is_plain_file_name(m_setupName))
        return refuse(tr("The installer name \"%1\" is not a plain file name.").arg(m_setupName));
    QString error;
    const QString folder = downloads_folder(error);
    if (folder.isEmpty())
        return refuse(error);
    m_setupPath = QDir(folder).filePath(m_setupName);
    // QSaveFile replaces m_setupPath only on commit(); resetting it without a commit discards what
    // was written.
    m_target = std::make_unique<QSaveFile>(m_setupPath);
    if (!m_target->open(QIODevice::WriteOnly))
        return refuse(tr("The installer cannot be written as %1: %2").arg(m_setupPath, m_target->errorString()));
    // Counts the bytes written across all readyRead calls, for the size limit and the final length
    // comparison.
    m_received = 0;
    m_status = Downloading;
    // Unlike the check, the download gets no whole-transfer time limit; only the silence timer
    // bounds it.
    m_reply = start_transfer(file_url(m_setupName));
    return true;
}

// On failure, returns an empty string with `error` set, and get_setup passes that text to its
// refusal.
QString updateChecker::downloads_folder(QString& error) const
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    if (folder.isEmpty()) {
        error = tr("No Downloads folder was found.");
        return QString();
    }
    // mkpath also succeeds when the folder already exists.
    if (!QDir().mkpath(folder)) {
        error = tr("The Downloads folder %1 cannot be created.").arg(folder);
        return QString();
    }
    return folder;
}

void updateChecker::finish_download(QNetworkReply* reply)
{
    const QString failure = reply_failure(reply);
    if (!failure.isEmpty()) {
        fail_download(tr("The installer could not be downloaded: %1").arg(failure));
        return;
    }
    if (isWebPage(reply)) {
        fail_download(webPageInsteadOfInstaller());
        return;
    }
    // Writes the bytes not yet taken by receive_data; on failure, store_installer_bytes has
    // already ended the download.
    if (!store_installer_bytes(reply->readAll()))
        return;
    // A 200 answer with an empty body is refused instead of being committed as a zero-byte
    // installer.
    if (m_received == 0) {
        fail_download(tr("The installer could not be downloaded: the server sent an empty file"));
        return;
    }
    bool announced = false;
    const qint64 length = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&announced);
    // Without a Content-Length header, the received count is taken as complete; with 1000
    // announced and 800 received, the message reads "800 of 1000 bytes".
    if (announced && length != m_received) {
        fail_download(tr("The installer download ended early: %1 of %2 bytes arrived.").arg(m_received).arg(length));
        return;
    }
    // errno is cleared so that fail_write sees the error from this commit and not from an earlier
    // call.
    errno = 0;
    if (!m_target->commit()) {
        fail_write();
        return;
    }
    // Released after commit, so the later m_target.reset() calls do not touch the saved installer.
    m_target.reset();
    m_status = Downloaded;
    qDebug() << "***Installer saved as" << m_setupPath;
    emit setup_downloaded(m_setupPath);
}

bool updateChecker::store_installer_bytes(const QByteArray& data)
{
    // Checked before writing: with a 1000-byte limit, 900 bytes received and 200 arriving, the
    // download fails and none of the 200 is written.
    if (m_received + data.size() > m_maxInstallerBytes) {
        fail_download(installerTooLarge(m_maxInstallerBytes));
        return false;
    }
    m_received += data.size();
    errno = 0;
    if (m_target->write(data) != data.size()) {
        fail_write();
        return false;
    }
    return true;
}

// A full disk has its own message: the user can do something about it.
void updateChecker::fail_write()
{
    // errno is captured first, before errorString or QStorageInfo can change it.
    const int error = errno;
    const QString reason = m_target->errorString();
    // The folder's volume is checked rather than the file, since the file itself may not exist
    // yet.
    if (outOfRoom(error, QFileInfo(m_setupPath).absolutePath()))
        fail_download(tr("The installer cannot be saved as %1: the disk is full").arg(m_setupPath));
    else
        fail_download(tr("The installer cannot be saved as %1: %2").arg(m_setupPath, reason));
}

void updateChecker::fail_download(const QString& message, Status status)
{
    drop_reply();
    m_timer.stop();
    m_target.reset();  // never committed: the partial file is removed
    // Failed unless connection_timeout passes TimedOut.
    m_status = status;
    // An empty message means a cancel: it is logged as "cancelled", and the empty text is passed
    // on to send_error.
    qWarning().noquote() << "***Installer download ended:" << (message.isEmpty() ? tr("cancelled") : message);
    emit send_error(message);
}

// ---------------------------------------------------------------- transfers

QUrl updateChecker::file_url(const QString& name) const
{
    QUrl url = m_baseUrl;
    // The decoded path is worked on as plain text; a base path "/x" becomes "/x/", and the name
    // "a.txt" gives "/x/a.txt".
    QString folder = url.path(QUrl::FullyDecoded);
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    // In DecodedMode, QUrl encodes any special characters in the name itself instead of taking
    // them as escapes.
    url.setPath(folder + name, QUrl::DecodedMode);
    return url;
}

QNetworkReply* updateChecker::start_transfer(const QUrl& url)
{
    QNetworkRequest request(url);
    // With this policy, each redirect waits until follow_redirect emits redirectAllowed.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
    request.setMaximumRedirectsAllowed(kMaxRedirects);
    QNetworkReply* reply = m_network->get(request);
    connect(reply, &QNetworkReply::metaDataChanged, this, &updateChecker::check_headers);
    connect(reply, &QNetworkReply::readyRead, this, &updateChecker::receive_data);
    connect(reply, &QNetworkReply::downloadProgress, this, &updateChecker::data_transfer_progress);
    connect(reply, &QNetworkReply::redirected, this, &updateChecker::follow_redirect);
    // read_file ignores a finished signal that does not come from the current m_reply.
    connect(reply, &QNetworkReply::finished, this, &updateChecker::read_file);
    // Per-transfer state starts over: the unknown-total notice and the visited list belong to this
    // request alone.
    m_toldUnknownTotal = false;
    m_visited = {url};
    // Started at request time, so a server that never answers at all also times out.
    m_timer.start(m_silenceTimeoutMs);
    return reply;
}

void updateChecker::follow_redirect(const QUrl& target)
{
    // A redirect that arrives after the reply was dropped is ignored.
    if (!m_reply)
        return;
    const QUrl next = m_reply->url().resolved(target);
    // An address met before, or more redirects than allowed, would only
    // lead round again.
    const bool loop = m_visited.contains(next) || m_visited.size() > kMaxRedirects;
    if (!loop && is_allowed_url(next)) {
        m_visited.append(next);
        // Under the user-verified policy, the reply follows the redirect only after this signal.
        emit m_reply->redirectAllowed();
        return;
    }
    const QString reason = loop ? redirectLoop()
                                : tr("the server sent the transfer on to %1, which is not a secure address")
                                      .arg(next.toDisplayString());
    // The status picks the failure path: a check fails silently, while a download failure emits
    // send_error.
    if (m_status == Checking)
        fail_check(reason);
    else
        fail_download(tr("The installer could not be downloaded: %1").arg(reason));
}

// A version answer or an installer that announces more than its limit, and
// a web page instead of the installer, are refused at once.
void updateChecker::check_headers()
{
    // Only the headers of a 200 answer are judged; other statuses are left to reply_failure when
    // the reply finishes.
    if (!m_reply || httpStatus(m_reply) != 200)
        return;
    bool announced = false;
    const qint64 length = m_reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&announced);
    // An announced length over the limit fails before any body is read; an unannounced length is
    // caught by the byte counts in receive_data and store_installer_bytes.
    if (m_status == Checking && announced && length > kMaxVersionAnswerBytes) {
        fail_check(tr("the version answer is larger than %1 bytes").arg(kMaxVersionAnswerBytes));
    } else if (m_status == Downloading && isWebPage(m_reply)) {
        fail_download(webPageInsteadOfInstaller());
    } else if (m_status == Downloading && announced && length > m_maxInstallerBytes) {
        fail_download(installerTooLarge(m_maxInstallerBytes));
    }
}

void updateChecker::receive_data()
{
    if (!m_reply)
        return;
    // Any arriving data, even an error page's, counts as activity for the silence timer.
    m_timer.start(m_silenceTimeoutMs);
    // Only a successful answer is kept: an error page is never saved.
    if (httpStatus(m_reply) != 200) {
        // The error body is read and thrown away so it does not pile up in the reply's buffer.
        m_reply->readAll();
        return;
    }
    if (m_status == Checking) {
        // Reads only up to one byte past the limit; with a limit of 4096 and 4000 bytes held, at
        // most 97 bytes are read.
        m_answer += m_reply->read(kMaxVersionAnswerBytes + 1 - m_answer.size());
        if (m_answer.size() > kMaxVersionAnswerBytes)
            fail_check(tr("the version answer is larger than %1 bytes").arg(kMaxVersionAnswerBytes));
        return;
    }
    // Data arriving after the download ended, or with no target open, is left unread.
    if (m_status != Downloading || !m_target)
        return;
    store_installer_bytes(m_reply->readAll());
}

void updateChecker::read_file()
{
    QNetworkReply* reply = m_reply;
    // A finished signal from a reply that was already dropped or replaced is ignored.
    if (!reply || sender() != reply)
        return;
    m_timer.stop();
    if (m_status == Checking)
        finish_check(reply);
    else if (m_status == Downloading)
        finish_download(reply);
    // A fail path inside the finish handlers may already have dropped the reply; only a reply that
    // is still current is released here.
    if (m_reply == reply) {
        m_reply = nullptr;
        // Disconnecting first keeps late signals from the dying reply out of this object's slots.
        reply->disconnect(this);
        reply->deleteLater();
    }
}

QString updateChecker::reply_failure(QNetworkReply* reply) const
{
    const int status = httpStatus(reply);
    // Empty means success, which takes both no network error and HTTP 200.
    if (reply->error() == QNetworkReply::NoError && status == 200)
        return QString();
    // Qt's own redirect cap, set through setMaximumRedirectsAllowed, is reported like
    // follow_redirect's loop.
    if (reply->error() == QNetworkReply::TooManyRedirectsError)
        return redirectLoop();
    if (status != 0 && status != 200) {
        const QString phrase = reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
        // For example, "the server answered 404 Not Found"; trimmed() drops the trailing space
        // when the phrase is empty.
        return tr("the server answered %1 %2").arg(status).arg(phrase).trimmed();
    }
    // Status 0 means no HTTP status arrived, so Qt's own error text describes the failure.
    return reply->errorString();
}

void updateChecker::drop_reply()
{
    if (!m_reply)
        return;
    QNetworkReply* reply = m_reply;
    // Cleared before the abort, so any handler reached meanwhile sees no running transfer.
    m_reply = nullptr;
    reply->disconnect(this);
    reply->abort();
    // The deletion is deferred because this may run inside one of the reply's own signals.
    reply->deleteLater();
}

// ------------------------------------------------- progress, silence, cancel

void updateChecker::data_transfer_progress(qint64 done, qint64 total)
{
    // Only a current reply restarts the silence timer.
    if (m_reply)
        m_timer.start(m_silenceTimeoutMs);
    const bool firstUnknown = total < 0 && !m_toldUnknownTotal;
    // With a total of 1000, reports at 500 and 1000 always pass; with an unknown total of -1,
    // total / 2 is 0, so a report at done 0 also passes.
    if (firstUnknown || m_progressCounter >= kProgressSkip || done == total || done == total / 2) {
        m_progressCounter = 0;
        // Set once per transfer, so only the first unknown-total report is forced through.
        m_toldUnknownTotal = m_toldUnknownTotal || total < 0;
        emit transfer_progress(done, total);
        return;
    }
    ++m_progressCounter;
}

void updateChecker::connection_timeout()
{
    // Stopping first also covers a direct call made while the timer is still running.
    m_timer.stop();
    if (!m_reply)
        return;
    // A silent check ends as failed: only stopping the timer would leave it "checking" for the rest of the run.
    if (m_status == Checking)
        fail_check(tr("Connection to host timeout!"));
    else
        fail_download(tr("Connection to host timeout!"), TimedOut);
}

void updateChecker::cancel_commands()
{
    m_timer.stop();
    // With no running reply, only the timer stops and the status stays as it is.
    if (!m_reply)
        return;
    // A stopped transfer ends as failed: keeping its status would show a check or download running that is not.
    if (m_status == Checking)
        fail_check(tr("the check was cancelled"));
    else
        fail_download(QString());
}

}  // namespace dj::common

#include "moc_update_checker.cpp"
