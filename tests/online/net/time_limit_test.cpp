// The overall time limit of a request (time_limit.h): its defaults, the
// upload's limit from its size, and what it does to a reply that trickles,
// one that stays silent and one that answers in time.
#include "online/net/request_rules.h"
#include "online/net/time_limit.h"
#include "support/loopback_http_server.h"

#include <QtCore/QElapsedTimer>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>
#include <QtTest/QSignalSpy>
#include <gtest/gtest.h>

#include <memory>

namespace dj::online {
namespace {

using orvane::test::LoopbackHttpServer;

constexpr int kLimitTestWaitMs = 60000;

class TimeLimitTest : public ::testing::Test {
protected:
    void TearDown() override { setAnswerTimeLimitMs(0); }

    // A GET of `path` on the server with a limit of `limitMs`, run to its
    // end; its time in `elapsedMs`, the bytes that arrived in `received`.
    std::unique_ptr<QNetworkReply> fetch(const QString& path, int limitMs, qint64& elapsedMs)
    {
        received = 0;
        applyRules(network);
        std::unique_ptr<QNetworkReply> reply(network.get(makeRequest(server.url(path), RequestKind::Get)));
        QElapsedTimer clock;
        clock.start();
        limitTime(reply.get(), limitMs);
        QObject::connect(reply.get(), &QNetworkReply::readyRead, reply.get(),
                         [this, r = reply.get()] { received += r->readAll().size(); });
        QSignalSpy finished(reply.get(), &QNetworkReply::finished);
        EXPECT_TRUE(reply->isFinished() || finished.wait(kLimitTestWaitMs));
        elapsedMs = clock.elapsed();
        return reply;
    }

    LoopbackHttpServer server;
    QNetworkAccessManager network;
    qint64 received = 0;
};

TEST_F(TimeLimitTest, TheDefaultsAreThirtySecondsAndTheUploadGrowsWithItsSize)
{
    EXPECT_EQ(kAnswerTimeLimitMs, 30000);
    EXPECT_EQ(answerTimeLimitMs(), 30000);
    EXPECT_EQ(uploadTimeLimitMs(0), 30000);
    EXPECT_EQ(uploadTimeLimitMs(-5), 30000);
    EXPECT_EQ(uploadTimeLimitMs(32 * 1024), 31000);
    EXPECT_EQ(uploadTimeLimitMs(16 * 1024), 30500);
    // An hour's recording at 192 kbit/s (86.4 MB): about 45 minutes.
    EXPECT_EQ(uploadTimeLimitMs(86400000), 30000 + 2636718);
    EXPECT_EQ(uploadTimeLimitMs(qint64(1) << 62), int(kLongestTimeLimitMs));

    setAnswerTimeLimitMs(1500);
    EXPECT_EQ(answerTimeLimitMs(), 1500);
    EXPECT_EQ(uploadTimeLimitMs(32 * 1024), 2500);
    setAnswerTimeLimitMs(0);
    EXPECT_EQ(answerTimeLimitMs(), 30000);
}

TEST_F(TimeLimitTest, TheTextSaysInWordsThatTheServiceDidNotAnswerInTime)
{
    EXPECT_EQ(notInTimeText(QStringLiteral("SoundCloud"), 30000),
              QStringLiteral("SoundCloud did not answer in time (within 30 seconds)."));
    EXPECT_EQ(notInTimeText(QStringLiteral("The party service"), 1500),
              QStringLiteral("The party service did not answer in time (within 1.5 seconds)."));
    EXPECT_EQ(notInTimeText(QStringLiteral("S"), 2002), QStringLiteral("S did not answer in time (within 2 seconds)."));
    EXPECT_EQ(notInTimeText(QStringLiteral("S"), 7603), QStringLiteral("S did not answer in time (within 7.6 seconds)."));
    EXPECT_EQ(notInTimeText(QStringLiteral("S"), 30002), QStringLiteral("S did not answer in time (within 30 seconds)."));
    EXPECT_EQ(notInTimeText(QStringLiteral("S"), 2666718),
              QStringLiteral("S did not answer in time (within 44 minutes)."));
    EXPECT_EQ(notInTimeText(QStringLiteral("S"), 119000), QStringLiteral("S did not answer in time (within 119 seconds)."));
    // The silence time-out's words count its time the same way.
    EXPECT_EQ(silenceText(QStringLiteral("SoundCloud"), 60000),
              QStringLiteral("SoundCloud sent nothing for 60 seconds."));
    EXPECT_EQ(silenceText(QStringLiteral("S"), 1500), QStringLiteral("S sent nothing for 1.5 seconds."));
}

TEST_F(TimeLimitTest, ATricklingAnswerIsAbortedAtTheLimit)
{
    LoopbackHttpServer::Answer drip;
    drip.contentType = "application/json";
    drip.body = R"({"text":")" + QByteArray(200, 'x') + "\"}";
    drip.chunked = true;
    drip.chunkPauseMs = 100;
    drip.chunkBytes = 1;
    server.answer(QStringLiteral("/drip"), drip);
    qint64 elapsed = 0;
    const auto reply = fetch(QStringLiteral("/drip"), 1200, elapsed);
    EXPECT_TRUE(timedOut(reply.get()));
    EXPECT_EQ(timeLimitOf(reply.get()), 1200);
    EXPECT_EQ(reply->error(), QNetworkReply::OperationCanceledError);
    EXPECT_GE(elapsed, 1150);
    EXPECT_LT(elapsed, 15000);
    // Bytes did arrive before the end: the silence time-out alone would
    // never have ended it.
    EXPECT_GT(received, 0);
    EXPECT_LT(received, drip.body.size());
}

TEST_F(TimeLimitTest, ASilentServerIsAbortedAtTheLimit)
{
    LoopbackHttpServer::Answer silent;
    silent.silent = true;
    server.answer(QStringLiteral("/silent"), silent);
    qint64 elapsed = 0;
    const auto reply = fetch(QStringLiteral("/silent"), 800, elapsed);
    EXPECT_TRUE(timedOut(reply.get()));
    EXPECT_GE(elapsed, 750);
    EXPECT_LT(elapsed, 15000);
}

TEST_F(TimeLimitTest, AnAnswerInTimeIsNotTouchedAndTheLimitStops)
{
    LoopbackHttpServer::Answer quick;
    quick.contentType = "application/json";
    quick.body = "{}";
    server.answer(QStringLiteral("/quick"), quick);
    qint64 elapsed = 0;
    const auto reply = fetch(QStringLiteral("/quick"), 20000, elapsed);
    EXPECT_FALSE(timedOut(reply.get()));
    EXPECT_EQ(reply->error(), QNetworkReply::NoError);
    EXPECT_EQ(received, 2);
    auto* limit = reply->findChild<ReplyTimeLimit*>();
    ASSERT_TRUE(limit);
    EXPECT_FALSE(limit->expired());
    // A reply without a limit reads as none.
    QNetworkReply* bare = network.get(QNetworkRequest(server.url(QStringLiteral("/quick"))));
    EXPECT_EQ(timeLimitOf(bare), 0);
    EXPECT_FALSE(timedOut(bare));
    EXPECT_FALSE(timedOut(nullptr));
    bare->abort();
    delete bare;
}

}  // namespace
}  // namespace dj::online
