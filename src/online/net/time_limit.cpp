/*
 * Puts an abort timer on network replies and turns durations into messages for the user. limitTime
 * creates a ReplyTimeLimit as a child of the reply. Its single-shot timer stops when the reply
 * finishes; if the time runs out first, the limit marks itself expired and aborts the reply.
 * timedOut and timeLimitOf find that child on the reply again, so callers keep no pointer to it. A
 * process-wide atomic holds the answer limit, and uploadTimeLimitMs extends it by the transfer
 * time.
 */
#include "online/net/time_limit.h"

#include "online/net/request_rules.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDebug>
#include <QtNetwork/QNetworkReply>

#include <algorithm>
#include <atomic>

namespace dj::online {
namespace {

// Atomic, so that every thread reads the same limit; it starts at the default.
std::atomic<int> g_answerTimeLimitMs{kAnswerTimeLimitMs};

// "N seconds": whole seconds from 10 s on, else tenths without a trailing
// ".0"; "N minutes" from two minutes on.
QString durationText(int milliseconds)
{
    // Rounded to the nearest minute: 150000 ms gives (150000 + 30000) / 60000 = 3 minutes.
    if (milliseconds >= 120000)
        return QCoreApplication::translate("dj::online", "%1 minutes").arg((milliseconds + 30000) / 60000);
    QString number;
    if (milliseconds >= 10000) {
        // Rounded to whole seconds: 12499 ms gives 12.
        number = QString::number((milliseconds + 500) / 1000);
    } else {
        // Rounded to tenths: 2449 ms gives 24 tenths, shown as "2.4"; 2950 ms gives 30 tenths,
        // shown as "3".
        const int tenths = (milliseconds + 50) / 100;
        number = tenths % 10 == 0 ? QString::number(tenths / 10) : QString::number(tenths / 10.0, 'f', 1);
    }
    return QCoreApplication::translate("dj::online", "%1 seconds").arg(number);
}

} // namespace

ReplyTimeLimit::ReplyTimeLimit(QNetworkReply* reply, int milliseconds)
    : QObject(reply)
    , m_reply(reply)
    , m_milliseconds(milliseconds)
{
    m_timer.setSingleShot(true);
    // Not early by the coarse timer's 5 %: the limit is a promise to the user.
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &ReplyTimeLimit::timeUp);
    // The finished signal stops the timer, so a reply that has finished is never aborted.
    connect(reply, &QNetworkReply::finished, &m_timer, &QTimer::stop);
    m_timer.start(milliseconds);
}

void ReplyTimeLimit::timeUp()
{
    // A reply that no longer runs is left alone and is not marked expired.
    if (!m_reply->isRunning())
        return;
    // Set before abort(), because the reply finishes inside the abort call and its handler must
    // already see timedOut() as true.
    m_expired = true;
    qDebug().noquote() << "no complete answer within" << durationText(m_milliseconds) << "from"
                       << loggableUrl(m_reply->url()) << "- abandoned";
    m_reply->abort();
}

ReplyTimeLimit* limitTime(QNetworkReply* reply, int milliseconds)
{
    return new ReplyTimeLimit(reply, milliseconds);
}

bool timedOut(const QNetworkReply* reply)
{
    // Only direct children are searched, and the first limit found is the one used.
    const auto* limit = reply ? reply->findChild<ReplyTimeLimit*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
    return limit && limit->expired();
}

int timeLimitOf(const QNetworkReply* reply)
{
    const auto* limit = reply ? reply->findChild<ReplyTimeLimit*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
    return limit ? limit->milliseconds() : 0;
}

int answerTimeLimitMs()
{
    return g_answerTimeLimitMs.load();
}

void setAnswerTimeLimitMs(int milliseconds)
{
    // A value of zero or less restores kAnswerTimeLimitMs.
    g_answerTimeLimitMs.store(milliseconds > 0 ? milliseconds : kAnswerTimeLimitMs);
}

int uploadTimeLimitMs(qint64 bytes)
{
    // Quotient and remainder are taken separately, so bytes * 1000 is never formed. Example: 81920
    // bytes give 2 * 1000 + 16384 * 1000 / 32768 = 2500 ms. Negative sizes count as 0.
    const qint64 transfer = std::max<qint64>(bytes, 0) / kSlowestUploadBytesPerSecond * 1000
        + std::max<qint64>(bytes, 0) % kSlowestUploadBytesPerSecond * 1000 / kSlowestUploadBytesPerSecond;
    // Capped at one day, which also keeps the result within int.
    return int(std::min<qint64>(answerTimeLimitMs() + transfer, kLongestTimeLimitMs));
}

QString notInTimeText(const QString& service, int milliseconds)
{
    return QCoreApplication::translate("dj::online", "%1 did not answer in time (within %2).")
        .arg(service, durationText(milliseconds));
}

QString silenceText(const QString& service, int milliseconds)
{
    return QCoreApplication::translate("dj::online", "%1 sent nothing for %2.")
        .arg(service, durationText(milliseconds));
}

} // namespace dj::online

#include "moc_time_limit.cpp"
