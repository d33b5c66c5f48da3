#pragma once
// The overall time limit of a request. The silence time-out of
// request_rules.h ends a transfer that stops; a server that trickles its
// answer (a byte every few seconds) would keep it open without end. A
// ReplyTimeLimit on the reply aborts it when its time is up and it has not
// finished: the reply then finishes as aborted (OperationCanceledError, in
// the abort call), and timedOut() tells its handler that the time limit was
// the cause, so that it can say so in words (notInTimeText) instead of
// "Operation canceled".
//
// The update check and every request of the online clients (the account
// client, the track upload, the party dialog) carry one. Requests get
// answerTimeLimitMs() (30 s); an upload gets that plus the time its bytes
// take at kSlowestUploadBytesPerSecond. Tests shorten the limit.
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QTimer>

class QNetworkReply;

namespace dj::online {

inline constexpr int kAnswerTimeLimitMs = 30000;
// The slowest upload rate an upload's limit allows for: 256 kbit/s.
inline constexpr qint64 kSlowestUploadBytesPerSecond = 32 * 1024;
// No limit is longer than a day.
inline constexpr qint64 kLongestTimeLimitMs = 24LL * 60 * 60 * 1000;

class ReplyTimeLimit : public QObject {
    Q_OBJECT
public:
    // Becomes a child of `reply` and starts counting now.
    ReplyTimeLimit(QNetworkReply* reply, int milliseconds);

    int milliseconds() const { return m_milliseconds; }
    // True once the time ran out while the reply still ran (it was aborted).
    bool expired() const { return m_expired; }

private:
    void timeUp();

    QNetworkReply* m_reply;
    int m_milliseconds;
    QTimer m_timer;
    bool m_expired = false;
};

// Puts a time limit of `milliseconds` on `reply`; the limit object.
ReplyTimeLimit* limitTime(QNetworkReply* reply, int milliseconds);
// True when `reply` was ended by its time limit.
bool timedOut(const QNetworkReply* reply);
// The limit on `reply` in milliseconds, 0 when it has none.
int timeLimitOf(const QNetworkReply* reply);

// The limit of one request: kAnswerTimeLimitMs unless a test set another.
int answerTimeLimitMs();
// Sets the limit of every later request; 0 or less restores the default.
void setAnswerTimeLimitMs(int milliseconds);
// The limit of an upload of `bytes`: the answer limit plus the time the
// bytes take at kSlowestUploadBytesPerSecond, at most kLongestTimeLimitMs.
int uploadTimeLimitMs(qint64 bytes);

// "<service> did not answer in time (within N seconds).": N in whole
// seconds from 10 s on, else with one decimal unless it is whole; "N
// minutes" from two minutes on.
QString notInTimeText(const QString& service, int milliseconds);
// "<service> sent nothing for N seconds.", for a transfer ended by the
// silence time-out of request_rules.h; N as in notInTimeText().
QString silenceText(const QString& service, int milliseconds);

} // namespace dj::online
