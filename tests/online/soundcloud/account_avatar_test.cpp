// The avatar picture: downloaded from the address the account answer names,
// only over https (or http to this machine), within its size limits, and
// never written into a profile that is gone.
#include "account_fixture.h"

#include "app/base/qt_json.h"
#include "support/debug_lines.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QTemporaryDir>
#include <QtCore/QtEndian>

#include <algorithm>

namespace orvane::test {
namespace {

// The CRC of a PNG chunk (ISO 3309, as the PNG format names it).
quint32 chunkCrc(const QByteArray& bytes)
{
    quint32 crc = 0xffffffffu;
    for (const char byte : bytes) {
        crc ^= quint8(byte);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

QByteArray bigEndian(quint32 value)
{
    QByteArray out(4, '\0');
    qToBigEndian(value, out.data());
    return out;
}

// A PNG whose header announces `width` x `height` pixels, with the data of
// all its rows when they take at most 4 KiB (else only that much).
QByteArray pngHeaderOnly(quint32 width, quint32 height)
{
    const auto chunk = [](const QByteArray& kind, const QByteArray& data) {
        return bigEndian(quint32(data.size())) + kind + data + bigEndian(chunkCrc(kind + data));
    };
    const QByteArray header = bigEndian(width) + bigEndian(height) + QByteArray("\x08\x06\0\0\0", 5);  // 8-bit RGBA
    // qCompress puts the length before the zlib stream.
    const quint64 rowBytes = (1 + 4 * quint64(width)) * height;
    const QByteArray rows = qCompress(QByteArray(qsizetype(std::min<quint64>(rowBytes, 4096)), '\0')).mid(4);
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", header) + chunk("IDAT", rows) + chunk("IEND", {});
}

class AccountAvatarTest : public AccountFixture {
protected:
    // The account answer naming `avatar`, read; waits for `replies` replies
    // (the account's and the avatar's, if it is fetched).
    bool readAccountWithAvatar(const QString& avatar, int replies)
    {
        QVariantMap account{{QStringLiteral("kind"), QStringLiteral("user")},
                            {QStringLiteral("username"), QStringLiteral("Jane")},
                            {QStringLiteral("avatar_url"), avatar}};
        server->answer(QStringLiteral("/me.json"), json(QtJson::serialize(account)));
        return sendAndWait([&] { manager->SendRequestForProfile(QString::fromLatin1(kToken)); }, replies);
    }
};

TEST_F(AccountAvatarTest, ThePictureFromTheServerLandsInTheProfile)
{
    server->answer(QStringLiteral("/avatar.png"), picture(png(QSize(48, 32))));
    const QString address = server->url(QStringLiteral("/avatar.png")).toString();
    QSignalSpy updated(manager.get(), &SoundCloudManager::ProfileUpdated);
    ASSERT_TRUE(readAccountWithAvatar(address, 2));
    EXPECT_EQ(updated.size(), 1);
    EXPECT_EQ(profile->getAvatar(), address);
    EXPECT_EQ(profile->getAvatarPixmap().size(), QSize(48, 32));
    ASSERT_EQ(server->requests().size(), 2);
    EXPECT_EQ(server->requests().constLast().target, "/avatar.png");
}

TEST_F(AccountAvatarTest, AddressesOtherThanHttpsAreSkipped)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString local = folder.filePath(QStringLiteral("avatar.png"));
    QFile file(local);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(png(QSize(16, 16)));
    file.close();
    const QString addresses[] = {
        QUrl::fromLocalFile(local).toString(),
        QStringLiteral("qrc:/avatar.png"),
        QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png(QSize(4, 4)).toBase64()),
        QStringLiteral("ftp://127.0.0.1:%1/avatar.png").arg(server->port()),
        QStringLiteral("http://example.invalid:%1/avatar.png").arg(server->port()),
        local,
        QString(),
    };
    for (const QString& address : addresses) {
        SCOPED_TRACE(address.left(60).toStdString());
        DebugLines lines;
        ASSERT_TRUE(readAccountWithAvatar(address, 1));
        QCoreApplication::processEvents();
        EXPECT_TRUE(profile->getAvatarPixmap().isNull());
        EXPECT_EQ(profile->getAvatar(), address);
        EXPECT_TRUE(DebugLines::lines().join('\n').contains(QLatin1String("skipped")))
            << DebugLines::lines().join('\n').toStdString();
    }
    for (const LoopbackHttpServer::Request& request : server->requests())
        EXPECT_TRUE(request.target.startsWith("/me.json")) << request.target.toStdString();
}

TEST_F(AccountAvatarTest, TooLargePicturesLeaveTheOldOne)
{
    ASSERT_TRUE(profile->formAvatarPixmap(png(QSize(8, 6))));
    QByteArray fiveMegabytes = png(QSize(2, 2));
    fiveMegabytes.append(QByteArray(5 * 1000 * 1000, '\x5a'));
    Answer fiveChunked = picture(fiveMegabytes);
    fiveChunked.chunked = true;
    struct Case {
        const char* what;
        Answer answer;
    };
    const Case cases[] = {
        {"a 5 MB answer", picture(fiveMegabytes)},
        {"a 5 MB answer in chunks", fiveChunked},
        {"a 20000 x 20000 picture", picture(pngHeaderOnly(20000, 20000))},
        {"no picture", picture("GIF89a but not really")},
        {"status 404", json("{}", 404)},
    };
    const QString address = server->url(QStringLiteral("/avatar.png")).toString();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        server->answer(QStringLiteral("/avatar.png"), c.answer);
        ASSERT_TRUE(readAccountWithAvatar(address, 2));
        EXPECT_EQ(profile->getAvatarPixmap().size(), QSize(8, 6));
    }
    // The picture of the header itself decodes when the limit allows it.
    EXPECT_FALSE(profile->formAvatarPixmap(pngHeaderOnly(20000, 20000)));
    EXPECT_TRUE(profile->formAvatarPixmap(pngHeaderOnly(16, 1)));
    EXPECT_EQ(profile->getAvatarPixmap().size(), QSize(16, 1));
}

TEST_F(AccountAvatarTest, DeletingTheProfileWhileThePictureComesWritesNothing)
{
    Answer late = picture(png(QSize(40, 40)));
    late.delayMs = 500;
    server->answer(QStringLiteral("/avatar.png"), late);
    QSignalSpy received(server.get(), &LoopbackHttpServer::requestReceived);
    ASSERT_TRUE(readAccountWithAvatar(server->url(QStringLiteral("/avatar.png")).toString(), 1));
    while (server->requests().size() < 2)
        ASSERT_TRUE(received.wait(kWaitMs));
    QSignalSpy finished(network(), &QNetworkAccessManager::finished);
    profile.reset();
    ASSERT_TRUE(waitForReplies(finished, 1));
    EXPECT_EQ(manager->GetCurrentProfile(), nullptr);

    // And the client itself may go while a picture is on its way.
    profile = std::make_unique<SoundCloudProfile>();
    manager->SetCurrentProfile(profile.get());
    manager->SendRequestForAvatar(server->url(QStringLiteral("/avatar.png")));
    while (server->requests().size() < 3)
        ASSERT_TRUE(received.wait(kWaitMs));
    manager.reset();
    QCoreApplication::processEvents();
    EXPECT_TRUE(profile->getAvatarPixmap().isNull());
}

}  // namespace
}  // namespace orvane::test
