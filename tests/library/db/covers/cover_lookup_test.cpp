// The album cover lookup against a loopback server that records every
// request: the request's form, the choice of picture, saving it, and the
// replies and addresses that must leave nothing saved.
#include "library/db/covers/cover_image_fetcher.h"
#include "support/loopback_http_server.h"

#include <QtCore/QBuffer>
#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QTemporaryDir>
#include <QtCore/QUrlQuery>
#include <QtGui/QImage>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>
#include <QtTest/QTest>

#include <gtest/gtest.h>

namespace {

using dj::CoverImageFetcher;
using orvane::test::LoopbackHttpServer;
using Answer = LoopbackHttpServer::Answer;

const QString kArtist = QStringLiteral("Def");
const QString kAlbum = QStringLiteral("Abc");

// Encodes a 40 x 30 picture in the named format in memory; the saved-size check later relies on
// these dimensions.
QByteArray pictureBytes(const char* format)
{
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// An album information reply listing the four sizes, each at its own
// address below `base`.
QByteArray albumReply(const QString& base)
{
    // Lists small, medium, large and extralarge, each at base/<size>.jpg, so which picture path is
    // requested shows which size was chosen.
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<lfm status=\"ok\"><album><name>Abc</name>";
    for (const char* size : {"small", "medium", "large", "extralarge"})
        xml += QStringLiteral("<image size=\"%1\">%2/%1.jpg</image>").arg(QLatin1String(size), base).toUtf8();
    return xml + "</album></lfm>\n";
}

// Offers only an extralarge image at the given address. Everything except : / ? = & is
// percent-encoded, so characters such as '<' cannot break the XML while the address keeps its
// structure.
QByteArray replyNaming(const QString& address)
{
    return "<lfm status=\"ok\"><album><image size=\"extralarge\">" + address.toUtf8().toPercentEncoding(":/?=&") +
           "</image></album></lfm>";
}

class CoverLookup : public ::testing::Test {
protected:
    // The server must be listening before its url is used. The endpoint points at the loopback
    // server, both waits are 5 s, and init names the fixture's artist, album and Covers folder.
    void SetUp() override
    {
        ASSERT_TRUE(server.isListening());
        ASSERT_TRUE(QDir(home.path()).mkpath(QStringLiteral("Covers")));
        fetcher.setEndpoint(server.url());
        fetcher.setReplyWait(5000);
        fetcher.setPictureWait(5000);
        fetcher.init(kArtist, kAlbum, coversFolder(), QStringLiteral("unused"));
    }

    QString coversFolder() const { return home.path() + QStringLiteral("/Covers"); }
    QString coverPath() const
    {
        // The expected destination is the Covers folder plus the album-then-artist digest and
        // ".jpg".
        return coversFolder() + QLatin1Char('/') + CoverImageFetcher::getCoverFilename(kAlbum, kArtist) +
               QStringLiteral(".jpg");
    }
    void clearCovers() const
    {
        for (const QString& name : savedFiles())
            QFile::remove(coversFolder() + QLatin1Char('/') + name);
    }
    // Hidden files are listed too, so any leftover file in the folder fails the emptiness checks.
    QStringList savedFiles() const { return QDir(coversFolder()).entryList(QDir::Files | QDir::Hidden); }
    QStringList requestedPaths() const
    {
        // Keeps only each decoded path and drops the query, so the sequence of requests can be
        // compared directly.
        QStringList paths;
        for (const auto& request : server.requests())
            paths << QUrl::fromEncoded(request.target).path();
        return paths;
    }
    void serveAlbumWithPicture()
    {
        // Serves an album reply naming this server's own addresses, with pictures at both the
        // extralarge and large paths.
        server.answer(QStringLiteral("/2.0/"), Answer{200, "text/xml", albumReply(server.url().toString())});
        server.answer(QStringLiteral("/extralarge.jpg"), Answer{200, "image/jpeg", pictureBytes("JPG")});
        server.answer(QStringLiteral("/large.jpg"), Answer{200, "image/jpeg", pictureBytes("JPG")});
    }

    QTemporaryDir home;
    LoopbackHttpServer server;
    CoverImageFetcher fetcher;
};

TEST_F(CoverLookup, TheRequestCarriesMethodKeyAndFullyEncodedValues)
{
    struct Case {
        const char* what;
        QString artist;
        QString album;
        QStringList keys;
    };
    const QStringList all{QStringLiteral("method"), QStringLiteral("api_key"), QStringLiteral("artist"),
                          QStringLiteral("album")};
    const Case cases[] = {
        {"both given", QStringLiteral("AC/DC & Friends+ #1?"), QStringLiteral("\u00c7a ira \u6771=50%"), all},
        {"no artist", QString(), QStringLiteral("Abc"), {all[0], all[1], all[3]}},
        {"no album", QStringLiteral("Def"), QString(), {all[0], all[1], all[2]}},
    };
    for (const Case& c : cases) {
        // Each case gets its own server and fetcher, so the single request counted belongs to that
        // case alone.
        LoopbackHttpServer server;
        CoverImageFetcher fetcher;
        fetcher.setEndpoint(server.url());
        fetcher.init(c.artist, c.album, coversFolder(), {});
        fetcher.startCoverDownload();

        ASSERT_EQ(server.requests().size(), 1) << c.what;
        const auto& request = server.requests().first();
        EXPECT_EQ(request.method, QByteArray("GET")) << c.what;
        const QUrl sent = QUrl::fromEncoded(request.target);
        EXPECT_EQ(sent.path(), QStringLiteral("/2.0/")) << c.what;
        const QUrlQuery query(sent.query(QUrl::FullyEncoded));
        QStringList keys;
        for (const auto& item : query.queryItems(QUrl::FullyEncoded))
            keys << item.first;
        EXPECT_EQ(keys, c.keys) << c.what;
        EXPECT_EQ(query.queryItemValue(QStringLiteral("method")), QStringLiteral("album.getinfo"));
        EXPECT_EQ(query.queryItemValue(QStringLiteral("api_key")), QString::fromLatin1(CoverImageFetcher::kServiceKey));
        // The decoded values must round-trip / & + # ? = %, accented and CJK text. A key left out
        // yields an empty value, which equals that case's null QString.
        EXPECT_EQ(query.queryItemValue(QStringLiteral("artist"), QUrl::FullyDecoded), c.artist) << c.what;
        EXPECT_EQ(query.queryItemValue(QStringLiteral("album"), QUrl::FullyDecoded), c.album) << c.what;
        // "+" would reach the service as a space, "&" and "#" would cut the value.
        const QByteArray rawQuery = request.target.mid(request.target.indexOf('?') + 1);
        EXPECT_FALSE(rawQuery.contains('+') || rawQuery.contains('#') || rawQuery.contains(' '))
            << rawQuery.constData();
        // One '&' between each pair of keys; an unencoded '&' inside a value would raise the
        // count.
        EXPECT_EQ(rawQuery.count('&'), c.keys.size() - 1) << rawQuery.constData();
    }
    // The local servers shadow the member, so the fixture's server is left untouched.
    EXPECT_TRUE(server.requests().isEmpty());  // the fixture's server saw none of them
}

TEST_F(CoverLookup, TheExtraLargePictureIsSavedUnderTheAlbumsName)
{
    serveAlbumWithPicture();
    // The checks follow the call directly, so the reply and the picture have been handled within
    // it, inside the 5 s waits.
    fetcher.startCoverDownload();

    EXPECT_EQ(requestedPaths(), (QStringList{QStringLiteral("/2.0/"), QStringLiteral("/extralarge.jpg")}));
    EXPECT_EQ(savedFiles(), QStringList{QStringLiteral("e80b5017098950fc58aad83c8c14978e.jpg")});
    EXPECT_EQ(fetcher.target(), coverPath());
    const QImage saved(coverPath(), "JPG");
    ASSERT_FALSE(saved.isNull());
    // The saved picture has the served picture's dimensions.
    EXPECT_EQ(saved.size(), QSize(40, 30));
}

TEST_F(CoverLookup, AReplyHandedToGotDataTakesTheLargePicture)
{
    serveAlbumWithPicture();
    QNetworkAccessManager network;
    // The album reply is fetched outside the fetcher and handed to gotData. The requests then show
    // /large.jpg rather than /extralarge.jpg, and the file appears only later, hence the wait.
    QNetworkReply* reply = network.get(QNetworkRequest(server.url(QStringLiteral("/2.0/"))));
    ASSERT_TRUE(QTest::qWaitFor([reply] { return reply->isFinished(); }, 120000));
    fetcher.gotData(reply);

    EXPECT_EQ(requestedPaths(), (QStringList{QStringLiteral("/2.0/"), QStringLiteral("/large.jpg")}));
    EXPECT_TRUE(QTest::qWaitFor([this] { return QFile::exists(coverPath()); }, 120000));
    EXPECT_FALSE(QImage(coverPath(), "JPG").isNull());
}

TEST_F(CoverLookup, OnlyWebAddressesAreFetched)
{
    // A real picture on this machine: without the scheme check the reply
    // would copy it into the Covers folder.
    const QString secret = home.path() + QStringLiteral("/secret.png");
    // A real, decodable PNG, so that reading the local file would succeed.
    QFile file(secret);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(pictureBytes("PNG"));
    file.close();
    const QString port = QString::number(server.port());
    // Each address either uses a non-web scheme (file in either case, ftp, data, qrc) or has no
    // scheme at all (scheme-relative), even though two of them point at this server's picture.
    const QString addresses[] = {
        QUrl::fromLocalFile(secret).toString(),
        QStringLiteral("FILE://") + secret,
        QStringLiteral("ftp://127.0.0.1:") + port + QStringLiteral("/extralarge.jpg"),
        QStringLiteral("data:image/png;base64,") + QString::fromLatin1(pictureBytes("PNG").toBase64()),
        QStringLiteral("qrc:/ResSkin/res/res_skin/logo.png"),
        QStringLiteral("//127.0.0.1:") + port + QStringLiteral("/extralarge.jpg"),
    };
    server.answer(QStringLiteral("/extralarge.jpg"), Answer{200, "image/jpeg", pictureBytes("JPG")});
    for (const QString& address : addresses) {
        // Emptied before each address, so each check sees only that address's result.
        clearCovers();
        server.answer(QStringLiteral("/2.0/"), Answer{200, "text/xml", replyNaming(address)});
        fetcher.init(kArtist, kAlbum, coversFolder(), {});
        fetcher.startCoverDownload();
        EXPECT_TRUE(savedFiles().isEmpty()) << address.left(80).toStdString();
    }
    // Only album requests reached the server; the addresses pointing at its picture were never
    // fetched.
    for (const QString& path : requestedPaths())
        EXPECT_EQ(path, QStringLiteral("/2.0/"));
}

TEST_F(CoverLookup, FailedRepliesAndPicturesSaveNothing)
{
    const QByteArray picture = pictureBytes("JPG");
    const QByteArray album = albumReply(server.url().toString());
    struct Case {
        const char* what;
        Answer reply;
        Answer image;
        int requests;
    };
    // Expected requests: 1 when the album reply is rejected and no picture is asked for, 2 when
    // the picture is requested but then rejected.
    const Case cases[] = {
        {"the reply is a 404 carrying an album", Answer{404, "text/xml", album}, Answer{200, "image/jpeg", picture}, 1},
        {"the reply is not XML", Answer{200, "text/html", "<html><body>busy</body>"},
         Answer{200, "image/jpeg", picture}, 1},
        {"the reply has no album", Answer{200, "text/xml", "<lfm status=\"failed\"><error code=\"6\"/></lfm>"},
         Answer{200, "image/jpeg", picture}, 1},
        {"the reply is over 1 MiB", Answer{200, "text/xml", album + QByteArray(1 << 20, ' ')},
         Answer{200, "image/jpeg", picture}, 1},
        {"the picture is a 404 carrying a picture", Answer{200, "text/xml", album}, Answer{404, "image/jpeg", picture},
         2},
        {"the picture does not decode", Answer{200, "text/xml", album},
         Answer{200, "image/jpeg", picture.left(picture.size() / 3)}, 2},
        {"the picture is text", Answer{200, "text/xml", album}, Answer{200, "image/jpeg", "not a picture"}, 2},
        {"the picture is over 20 MiB", Answer{200, "text/xml", album},
         Answer{200, "image/jpeg", picture + QByteArray(20 << 20, '\0')}, 2},
    };
    for (const Case& c : cases) {
        clearCovers();
        LoopbackHttpServer server;
        Answer reply = c.reply;
        // The album reply names the fixture server's url; swapping in the local server's url sends
        // the picture request to the server this case counts.
        reply.body.replace(this->server.url().toString().toUtf8(), server.url().toString().toUtf8());
        server.answer(QStringLiteral("/2.0/"), reply);
        server.answer(QStringLiteral("/extralarge.jpg"), c.image);
        CoverImageFetcher fetcher;
        fetcher.setEndpoint(server.url());
        fetcher.init(kArtist, kAlbum, coversFolder(), {});
        fetcher.startCoverDownload();
        EXPECT_EQ(server.requests().size(), c.requests) << c.what;
        EXPECT_TRUE(savedFiles().isEmpty()) << c.what;
    }
}

TEST_F(CoverLookup, AServerThatNeverAnswersEndsTheWaitAtTheTimeOut)
{
    server.answer(QStringLiteral("/2.0/"), Answer{200, "text/xml", {}, true});
    // With a 150 ms reply wait, the call must return after about that long (140 allows timer
    // slack) and well before 4 s, having sent one request and saved nothing.
    fetcher.setReplyWait(150);
    QElapsedTimer clock;
    clock.start();
    fetcher.startCoverDownload();
    EXPECT_GE(clock.elapsed(), 140);
    EXPECT_LT(clock.elapsed(), 4000);
    EXPECT_EQ(server.requests().size(), 1);
    EXPECT_TRUE(savedFiles().isEmpty());
}

TEST_F(CoverLookup, ALateReplyIsStillHandledAndItsPictureSaved)
{
    serveAlbumWithPicture();
    // Both answers arrive 400 ms late, eight times the 50 ms waits, so the call returns first; the
    // reply is still handled afterwards, and the file appears while qWaitFor runs the event loop.
    Answer late{200, "text/xml", albumReply(server.url().toString())};
    late.delayMs = 400;
    server.answer(QStringLiteral("/2.0/"), late);
    Answer latePicture{200, "image/jpeg", pictureBytes("JPG")};
    latePicture.delayMs = 400;
    server.answer(QStringLiteral("/extralarge.jpg"), latePicture);
    fetcher.setReplyWait(50);
    fetcher.setPictureWait(50);

    fetcher.startCoverDownload();
    EXPECT_TRUE(savedFiles().isEmpty());
    EXPECT_TRUE(QTest::qWaitFor([this] { return QFile::exists(coverPath()); }, 120000));
    EXPECT_EQ(requestedPaths(), (QStringList{QStringLiteral("/2.0/"), QStringLiteral("/extralarge.jpg")}));
    EXPECT_FALSE(QImage(coverPath(), "JPG").isNull());
}

}  // namespace
