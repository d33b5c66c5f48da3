/*
 * Wraps QtKeychain read, write and delete jobs for one fixed service and key, and turns each job's
 * end into a single callback. startJob sets up every job the same way. It also keeps a
 * process-wide count of unfinished jobs, which runningJobs reports and waitForRunningJobs polls,
 * for example before the program exits.
 */
#include "online/token_store.h"

#include <qt6keychain/keychain.h>

#include <QtCore/QDeadlineTimer>
#include <QtCore/QEventLoop>
#include <QtCore/QTimer>

namespace dj::online {
namespace {

// Shared by every TokenStore. startJob raises it before a job starts, and it falls when that job
// finishes.
int g_runningJobs = 0;

// Starts `job` with the store's service and key; `done` runs in this thread
// when it ends, unless `owner` is gone by then.
template <typename Job, typename Done>
void startJob(Job* job, TokenStore* owner, Done done)
{
    // The job frees itself after finished, so nothing here deletes it. With insecure fallback off,
    // a missing store fails the job instead of the token being kept elsewhere.
    job->setAutoDelete(true);
    job->setInsecureFallback(false);
    job->setKey(TokenStore::kKey);
    ++g_runningJobs;
    // Both connections are made before start, so a job that finishes at once is not missed. This
    // one uses `owner` as context and is dropped if the store is destroyed; the counter's
    // connection has no context, so the count still falls.
    QObject::connect(job, &QKeychain::Job::finished, owner, [job, done](QKeychain::Job*) { done(job); });
    QObject::connect(job, &QKeychain::Job::finished, [](QKeychain::Job*) { --g_runningJobs; });
    job->start();
}

QString failureText(QKeychain::Job* job)
{
    // Falls back to "error N", with the job's error code as N, when the job gives no message.
    return job->errorString().isEmpty() ? QStringLiteral("error %1").arg(int(job->error())) : job->errorString();
}

}  // namespace

const QString TokenStore::kService = QStringLiteral("ORVANE 40");
const QString TokenStore::kKey = QStringLiteral("SC-token");

TokenStore::TokenStore(QObject* parent) : QObject(parent) {}

void TokenStore::read(ReadAnswer answer)
{
    auto* job = new QKeychain::ReadPasswordJob(kService);
    startJob(job, this, [answer](QKeychain::ReadPasswordJob* finished) {
        if (finished->error() == QKeychain::NoError)
            answer(true, finished->textData(), QString());
        else if (finished->error() == QKeychain::EntryNotFound)
            answer(false, QString(), QString());
        else
            answer(false, QString(), failureText(finished));
    });
}

void TokenStore::write(const QString& token, Answer answer)
{
    auto* job = new QKeychain::WritePasswordJob(kService);
    job->setTextData(token);
    startJob(job, this, [answer](QKeychain::WritePasswordJob* finished) {
        const bool stored = finished->error() == QKeychain::NoError;
        answer(stored, stored ? QString() : failureText(finished));
    });
}

void TokenStore::remove(Answer answer)
{
    auto* job = new QKeychain::DeletePasswordJob(kService);
    startJob(job, this, [answer](QKeychain::DeletePasswordJob* finished) {
        const bool removed = finished->error() == QKeychain::NoError || finished->error() == QKeychain::EntryNotFound;
        answer(removed, removed ? QString() : failureText(finished));
    });
}

int TokenStore::runningJobs()
{
    return g_runningJobs;
}

bool TokenStore::waitForRunningJobs(int milliseconds)
{
    if (g_runningJobs == 0)
        return true;
    const QDeadlineTimer deadline(milliseconds);
    // Jobs finish through events, so a nested loop keeps them running. A 10 ms timer checks the
    // count and the deadline, so a 500 ms limit is checked about 50 times. A negative limit gives
    // a deadline that never expires.
    QEventLoop loop;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, &loop, [&] {
        if (g_runningJobs == 0 || deadline.hasExpired())
            loop.quit();
    });
    tick.start(10);
    loop.exec();
    return g_runningJobs == 0;
}

}  // namespace dj::online

#include "moc_token_store.cpp"
