#pragma once
// The update checker: asks the maker's update server whether a newer version
// of the program is offered and, when the user asks for it, downloads that
// version's installer into the user's Downloads folder. It has no window; the
// about page shows its results and drives the download.
//
// The server is reached over HTTPS only (plain HTTP is accepted for a
// loopback host alone, and a redirect to any other address is refused). Below
// its base address (whose path ends in "/pub/webupdate/ORVANE40") it
// publishes the version answer per platform ("orvane_linux.txt") and the
// installers. The version answer is read in memory (see version_answer.h); the
// installer is written through QSaveFile, so a file of its name in Downloads
// is replaced only by a complete download, and a failed or cancelled download
// leaves nothing behind.
//
// What a download keeps is the installer alone: an answer that is a web page
// (a captive portal's page) or empty is refused as the check refuses it, and
// an installer larger than its limit is stopped as soon as that shows. A
// whole check (all of its answer) has a time limit of its own besides the
// silence time-out (online_net's ReplyTimeLimit, as every online request
// has), so a server that trickles its answer cannot hold it open.
//
// Reports: new_version_found when the start-up check finds a newer version
// (a failed check shows no box: it is logged and remembered in
// check_failure(); an offered version that is not a number also sends
// send_error with an empty text, which returns the about page to idle without
// a box), transfer_progress while a transfer runs (thinned), and
// setup_downloaded or send_error when a download ends. A negative total in
// a progress report means an unknown length.
#include "online/net/time_limit.h"

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QTimer>
#include <QtCore/QUrl>

#include <memory>

class QNetworkAccessManager;
class QNetworkReply;
class QSaveFile;

namespace dj::common {

class updateChecker : public QObject {
    Q_OBJECT
public:
    // Status codes.
    enum Status {
        Failed = -1,       // the check or the download failed or was cancelled
        Idle = 0,          // nothing asked yet
        Checking = 1,      // the version answer is on its way
        Compared = 2,      // the version answer was compared
        Downloading = 3,   // the installer is on its way
        Downloaded = 4,    // the installer is saved
        TimedOut = 5,      // the server fell silent during a download
    };

    static constexpr int kSilenceTimeoutMs = 60000;
    static constexpr int kCheckTimeLimitMs = online::kAnswerTimeLimitMs;
    // No installer of the program comes near this size.
    static constexpr qint64 kMaxInstallerBytes = qint64(1) << 30;
    static constexpr int kProgressSkip = 20;

    // The program's update address: the environment variable
    // ORVANE_UPDATE_URL when set, else the build's ORVANE_UPDATE_URL (empty
    // unless the build names one).
    static QUrl configured_url();
    // The version answer's file name on the server for this platform.
    static QString version_file_name();
    // True for an address the checker may contact: https, or http to a
    // loopback host.
    static bool is_allowed_url(const QUrl& url);

    // `baseUrl`: the server folder (empty: no update server, nothing is ever
    // requested). `silenceTimeoutMs`: how long a transfer may stay silent.
    explicit updateChecker(const QUrl& baseUrl = configured_url(), int silenceTimeoutMs = kSilenceTimeoutMs,
                           QObject* parent = nullptr);
    ~updateChecker() override;

    // Starts the download of the offered installer into Downloads; false
    // (with send_error naming the reason) when there is no installer to
    // fetch or its file cannot be written there.
    bool get_setup();

    // The time a whole version check may take; the largest installer taken.
    void set_check_time_limit(int ms) { m_checkTimeLimitMs = ms; }
    void set_installer_limit(qint64 bytes) { m_maxInstallerBytes = bytes; }

    int get_status() const { return m_status; }
    QString get_setup_name() const { return m_setupName; }
    QString version_text() const { return m_version; }
    bool has_server() const { return !m_baseUrl.isEmpty(); }
    // Why the last version check failed; empty when it did not fail.
    QString check_failure() const { return m_checkFailure; }

signals:
    void new_version_found(QString _version);
    void setup_downloaded(QString name);
    void transfer_progress(qint64 done, qint64 total);
    void send_error(QString message);

public slots:
    // Starts the version check (once, at start-up).
    void get_new_version();
    // Passes a progress report on when it is the 21st since the last one
    // passed on, the half-way or the final report, or the transfer's first
    // with an unknown total (so the page can turn busy); restarts the
    // time-out.
    void data_transfer_progress(qint64 done, qint64 total);
    // The running transfer fell silent for the whole time-out.
    void connection_timeout();
    // Stops the running transfer: a check is over (failed), a download is
    // deleted and reported with an empty text (no box).
    void cancel_commands();

private:
    void read_file();
    void receive_data();
    void check_headers();
    void follow_redirect(const QUrl& target);
    QNetworkReply* start_transfer(const QUrl& url);
    QUrl file_url(const QString& name) const;
    QString reply_failure(QNetworkReply* reply) const;
    void finish_check(QNetworkReply* reply);
    void finish_download(QNetworkReply* reply);
    void fail_check(const QString& reason);
    void fail_download(const QString& message, Status status = Failed);
    void drop_reply();
    QString downloads_folder(QString& error) const;
    // Writes received installer bytes; false (the download failed) when
    // they could not be written or pass the limit.
    bool store_installer_bytes(const QByteArray& data);
    void fail_write();

    QUrl m_baseUrl;
    int m_silenceTimeoutMs;
    int m_checkTimeLimitMs = kCheckTimeLimitMs;
    qint64 m_maxInstallerBytes = kMaxInstallerBytes;
    QNetworkAccessManager* m_network;
    QPointer<QNetworkReply> m_reply;
    std::unique_ptr<QSaveFile> m_target;
    QByteArray m_answer;
    qint64 m_received = 0;
    QString m_version;
    QString m_setupPath;
    QString m_setupName;
    QString m_checkFailure;
    QList<QUrl> m_visited;  // the running transfer's addresses, redirects included
    int m_status = Idle;
    int m_progressCounter = 0;
    bool m_toldUnknownTotal = false;
    QTimer m_timer;
};

}  // namespace dj::common
