#pragma once
// The upload tests' fixture: a loopback HTTPS server (its authority trusted
// by this process) set up as the SoundCloud API host, a temporary folder for
// the files to send, and an upload run to its single result.
#include "online/soundcloud/command_line_info.h"
#include "online/soundcloud/track_uploader.h"
#include "online/soundcloud/upload_fields.h"
#include "trusted_server.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtTest/QSignalSpy>
#include <gtest/gtest.h>

#include <memory>
#include <utility>

namespace orvane::test {

class UploadFixture : public ::testing::Test {
protected:
    using Result = std::pair<bool, QString>;
    static constexpr int kResultWaitMs = 60000;

    void SetUp() override
    {
        ASSERT_TRUE(startTrustedServer(server));
        useApiHost(server->url());
        ASSERT_TRUE(folder.isValid());
    }
    void TearDown() override { qunsetenv("ORVANE_SOUNDCLOUD_API_URL"); }

    static void useApiHost(const QUrl& url) { qputenv("ORVANE_SOUNDCLOUD_API_URL", url.toEncoded()); }

    // Answers the upload with `body` as JSON.
    void answerJson(const QByteArray& body, int status = 201)
    {
        LoopbackHttpServer::Answer answer;
        answer.status = status;
        answer.contentType = "application/json; charset=utf-8";
        answer.body = body;
        server->answer(QStringLiteral("/tracks.json"), answer);
    }

    // A file of `size` bytes of a fixed pseudo-random pattern at `relative`
    // below the temporary folder; its path.
    QString makeFile(const QString& relative, qint64 size)
    {
        const QString path = folder.filePath(relative);
        QFile::remove(path);
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        QByteArray block(64 * 1024, Qt::Uninitialized);
        quint32 state = 0x9e3779b9u ^ quint32(size);
        for (qint64 written = 0; written < size; written += block.size()) {
            for (char& byte : block) {
                state = state * 1664525u + 1013904223u;
                byte = char(state >> 24);
            }
            file.write(block.constData(), std::min<qint64>(block.size(), size - written));
        }
        return path;
    }

    // A bag as the upload dialog fills it, for the file at `audio`.
    std::unique_ptr<CommandLineInfo> bagFor(const QString& audio, const QString& sharing = QString::fromLatin1(PUBLIC))
    {
        auto bag = std::make_unique<CommandLineInfo>();
        bag->setProperty(CL_ID, SOUNDCLOUD_CLIENT_ID);
        bag->setProperty(OAUTH_TOKEN, QStringLiteral("tok-secret-4711"));
        bag->setProperty(ASSET_DATA, audio);
        bag->setProperty(TRACK_TITLE, QStringLiteral("Friday mix"));
        bag->setProperty(TRACK_TAGS, QStringLiteral("house live"));
        bag->setProperty(TRACK_SHARING, sharing);
        bag->setProperty(TRACK_LICENSE, QStringLiteral("cc-by"));
        return bag;
    }

    // Starts an upload of `bag` and waits for its one result.
    static Result upload(CommandLineInfo* bag)
    {
        TrackUploader uploader(nullptr, bag);
        QSignalSpy finished(&uploader, &TrackUploader::uploadFinished);
        uploader.UploadTrack();
        if (finished.isEmpty() && !finished.wait(kResultWaitMs))
            return {false, QStringLiteral("<no result>")};
        EXPECT_EQ(finished.size(), 1);
        return {finished.at(0).at(0).toBool(), finished.at(0).at(1).toString()};
    }

    std::unique_ptr<LoopbackHttpServer> server;
    QTemporaryDir folder;
};

}  // namespace orvane::test
