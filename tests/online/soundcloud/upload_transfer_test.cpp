// The upload in flight: progress over a slowly reading server, cancelling,
// and deleting the uploader.
#include "upload_fixture.h"

#include <QtTest/QTest>

namespace orvane::test {
namespace {

// Enough for several progress reports.
constexpr qint64 kFileSize = 3 * 1000 * 1000;
// More than the sockets' buffers on both sides hold, so that an upload is
// still in flight once the first bytes went out.
constexpr qint64 kLargeFileSize = 16 * 1000 * 1000;

class UploadTransferTest : public UploadFixture {
protected:
    void SetUp() override
    {
        UploadFixture::SetUp();
        answerJson(R"({"permalink_url":"https://127.0.0.1/jane/slow"})");
        // 64 KiB every 10 ms: 3 MB take about half a second.
        server->setReadPace(64 * 1024, 10);
        bag = bagFor(makeFile(QStringLiteral("rec.ogg"), kFileSize));
    }
    void useLargeFile() { bag = bagFor(makeFile(QStringLiteral("large.ogg"), kLargeFileSize)); }

    // Starts the upload and waits until some, not all, of it was sent.
    void startAndWaitInFlight(TrackUploader& uploader, QSignalSpy& progress)
    {
        uploader.UploadTrack();
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                return !progress.isEmpty() && progress.constLast().at(0).toLongLong() > 0;
            },
            kResultWaitMs));
        ASSERT_FALSE(progress.isEmpty());
        ASSERT_LT(progress.constLast().at(0).toLongLong(), progress.constLast().at(1).toLongLong());
    }

    std::unique_ptr<CommandLineInfo> bag;
};

// The large file: the network layer takes megabytes into its socket's buffer
// at once, so a smaller body can leave within one report interval.
TEST_F(UploadTransferTest, ProgressRisesToTheTotal)
{
    useLargeFile();
    TrackUploader uploader(nullptr, bag.get());
    QSignalSpy progress(&uploader, &TrackUploader::uploadProgress);
    QSignalSpy finished(&uploader, &TrackUploader::uploadFinished);
    uploader.UploadTrack();
    ASSERT_TRUE(finished.wait(kResultWaitMs));
    EXPECT_EQ(finished.at(0).at(1).toString(), QStringLiteral("https://127.0.0.1/jane/slow"));
    ASSERT_GE(progress.size(), 3) << "the paced server should give several reports";
    qint64 last = 0;
    const qint64 total = server->requests().constFirst().bodySize;
    EXPECT_GT(total, kLargeFileSize);
    for (const QList<QVariant>& report : progress) {
        const qint64 sent = report.at(0).toLongLong();
        EXPECT_GE(sent, last);
        EXPECT_LE(sent, total);
        last = sent;
    }
    EXPECT_EQ(progress.constLast().at(0).toLongLong(), total);
    EXPECT_EQ(progress.constLast().at(1).toLongLong(), total);
}

TEST_F(UploadTransferTest, CancelGivesOneFailureBeforeItReturns)
{
    useLargeFile();
    TrackUploader uploader(nullptr, bag.get());
    QSignalSpy progress(&uploader, &TrackUploader::uploadProgress);
    QSignalSpy finished(&uploader, &TrackUploader::uploadFinished);
    startAndWaitInFlight(uploader, progress);
    uploader.CancelUpload();
    ASSERT_EQ(finished.size(), 1);
    EXPECT_EQ(finished.at(0).at(0).toBool(), false);
    EXPECT_EQ(finished.at(0).at(1).toString(), QString());
    uploader.CancelUpload();  // nothing runs any more
    EXPECT_TRUE(QTest::qWaitFor([&] { return server->abandonedCount() == 1; }, 120000));
    EXPECT_EQ(server->abandonedCount(), 1);
    EXPECT_EQ(finished.size(), 1);
    EXPECT_FALSE(server->requests().constFirst().complete);
}

TEST_F(UploadTransferTest, CancelWithoutAnUploadDoesNothing)
{
    TrackUploader uploader(nullptr, bag.get());
    QSignalSpy finished(&uploader, &TrackUploader::uploadFinished);
    uploader.CancelUpload();
    server->setReadPace(0, 0);
    uploader.UploadTrack();
    ASSERT_TRUE(finished.wait(kResultWaitMs));
    uploader.CancelUpload();
    QCoreApplication::processEvents();
    EXPECT_EQ(finished.size(), 1);
    EXPECT_TRUE(finished.at(0).at(0).toBool());
}

TEST_F(UploadTransferTest, DeletingTheUploaderInFlightReportsNothing)
{
    useLargeFile();
    auto uploader = std::make_unique<TrackUploader>(nullptr, bag.get());
    QSignalSpy progress(uploader.get(), &TrackUploader::uploadProgress);
    int results = 0;
    QObject::connect(uploader.get(), &TrackUploader::uploadFinished, [&results] { ++results; });
    startAndWaitInFlight(*uploader, progress);
    uploader.reset();
    EXPECT_EQ(results, 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return server->abandonedCount() == 1; }, 120000));
    EXPECT_EQ(server->abandonedCount(), 1);
    EXPECT_EQ(results, 0);
}

}  // namespace
}  // namespace orvane::test
