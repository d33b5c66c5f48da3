// What the upload sends: the multipart body read back by an independent
// reader (Python's email package), the endpoint's query and the file parts,
// which come only from files.
#include "multipart_reader.h"
#include "upload_fixture.h"

#include <QtCore/QUrlQuery>

namespace orvane::test {
namespace {

using Headers = QList<QPair<QString, QString>>;

// Joins the headers as "name: value" lines, so that a failing comparison prints both header sets
// as plain text rather than as lists of pairs.
std::string textOf(const Headers& headers)
{
    std::string text;
    for (const auto& [name, value] : headers)
        text += name.toStdString() + ": " + value.toStdString() + "\n";
    return text;
}

// The part names in body order, so that the whole sequence can be checked in one expectation.
QStringList namesOf(const QList<FormPart>& parts)
{
    QStringList names;
    for (const FormPart& part : parts)
        names << part.name;
    return names;
}

// The headers a text part must carry: Content-Disposition alone, with the field name quoted. The
// name is taken as Latin-1, which is why callers convert it with toLatin1().
Headers textHeaders(const char* name)
{
    return {{QStringLiteral("Content-Disposition"), QStringLiteral("form-data; name=\"%1\"").arg(QLatin1String(name))}};
}

// The headers a file part must carry, with Content-Type first; the lists are compared in order.
// `fileName` is inserted as given, so callers pass the already escaped form, for example %22 for a
// quote.
Headers fileHeaders(const char* name, const QString& fileName)
{
    return {{QStringLiteral("Content-Type"), QStringLiteral("application/octet-stream")},
            {QStringLiteral("Content-Disposition"),
             QStringLiteral("form-data; name=\"%1\"; filename=\"%2\"").arg(QLatin1String(name), fileName)}};
}

// The five text fields in the order the body must carry them; any file parts come after these.
const QStringList kTextNames = {QStringLiteral("oauth_token"), QStringLiteral("track[tag_list]"),
                                QStringLiteral("track[sharing]"), QStringLiteral("track[title]"),
                                QStringLiteral("track[license]")};

class UploadBodyTest : public UploadFixture {
protected:
    void SetUp() override
    {
        UploadFixture::SetUp();
        // Every test here gets a successful answer with a link unless it replaces the answer
        // itself.
        answerJson(R"({"permalink_url":"https://127.0.0.1/jane/friday-mix"})");
    }
    // The one request the server received, its body read back.
    QList<FormPart> sentParts()
    {
        // When no request arrived, an empty list comes back, so the caller's size check fails
        // instead of constFirst() reading past the end.
        EXPECT_EQ(server->requests().size(), 1);
        if (server->requests().isEmpty())
            return {};
        const LoopbackHttpServer::Request& request = server->requests().constFirst();
        EXPECT_TRUE(request.complete);
        // The server must have kept the whole body; a truncated body would be parsed as fewer or
        // shorter parts.
        EXPECT_EQ(request.body.size(), request.bodySize) << "the body was not kept";
        // The reader is given a path in the temporary folder, body.bin, next to the files being
        // sent.
        return partsOf(request, folder.filePath(QStringLiteral("body.bin")));
    }
};

TEST_F(UploadBodyTest, SendsThePartsInOrderWithTheFileNameOnly)
{
    // A distinctive folder name, so that the check on the body below can tell whether any part of
    // the local path was sent.
    const QString privateFolder = QStringLiteral("home/jane.doe-7f3k/Music/Sets");
    // The quotes in this name test the escaping of the filename in the part headers.
    const QString audio = makeFile(privateFolder + QStringLiteral("/mix \"live\" 01.ogg"), 5 * 1000 * 1000);
    const QString cover = makeFile(QStringLiteral("home/jane.doe-7f3k/Pictures/cover.png"), 30 * 1000);
    auto bag = bagFor(audio);
    // A non-ASCII title must come back unchanged as the text of its part.
    bag->setProperty(TRACK_TITLE, QStringLiteral("Zo\u00eb \u65e5\u672c"));
    bag->setProperty(ARTWORK_DATA, cover);

    const auto [ok, link] = upload(bag.get());
    EXPECT_TRUE(ok);
    EXPECT_EQ(link, QStringLiteral("https://127.0.0.1/jane/friday-mix"));

    const LoopbackHttpServer::Request& request = server->requests().constFirst();
    EXPECT_EQ(request.method, "POST");
    const QUrl target = QUrl::fromEncoded(request.target);
    EXPECT_EQ(target.path(), QStringLiteral("/tracks.json"));
    // The query must hold client_id and nothing else. The body check that follows shows client_id
    // does not also travel as a form field.
    const QList<QPair<QString, QString>> query = {{QStringLiteral("client_id"), QString::fromLatin1(SOUNDCLOUD_CLIENT_ID)}};
    EXPECT_EQ(QUrlQuery(target).queryItems(), query);
    EXPECT_TRUE(request.header("Content-Type").startsWith("multipart/form-data; boundary="));
    EXPECT_FALSE(request.body.contains("jane.doe-7f3k")) << "the user's folders were sent";
    EXPECT_FALSE(request.body.contains("client_id"));

    const QList<FormPart> parts = sentParts();
    const QStringList fileNames = {QStringLiteral("track[asset_data]"), QStringLiteral("track[artwork_data]")};
    EXPECT_EQ(namesOf(parts), kTextNames + fileNames);
    // Seven parts: the five text fields, then audio and cover. The assertion keeps the indexing
    // below in range.
    ASSERT_EQ(parts.size(), 7);
    // These follow kTextNames in order and match what bagFor sets: token, tags, sharing, the title
    // set above, and licence.
    const QStringList texts = {QStringLiteral("tok-secret-4711"), QStringLiteral("house live"), QStringLiteral("public"),
                               QStringLiteral("Zo\u00eb \u65e5\u672c"), QStringLiteral("cc-by")};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(parts[i].headers, textHeaders(kTextNames[i].toLatin1().constData())) << i;
        EXPECT_EQ(parts[i].text, texts[i]) << i;
    }
    // Only the base name is sent, with its quotes percent-encoded: mix "live" 01.ogg becomes mix
    // %22live%22 01.ogg.
    EXPECT_EQ(parts[5].headers, fileHeaders(ASSET_DATA, QStringLiteral("mix %22live%22 01.ogg")));
    EXPECT_EQ(parts[5].size, 5 * 1000 * 1000);
    // Matching hashes show that the 5 MB were sent byte for byte.
    EXPECT_EQ(parts[5].sha256, sha256Of(audio));
    EXPECT_EQ(parts[6].headers, fileHeaders(ARTWORK_DATA, QStringLiteral("cover.png")));
    EXPECT_EQ(parts[6].size, 30 * 1000);
    EXPECT_EQ(parts[6].sha256, sha256Of(cover));
}

TEST_F(UploadBodyTest, FileNamesCannotExtendThePartHeaders)
{
    // A name that carries CR LF and a quote, as if to add its own header lines to the part.
    const QString audio = makeFile(QStringLiteral("a\r\nContent-Type: text-html\r\nX: \"y.ogg"), 1000);
    auto bag = bagFor(audio);
    EXPECT_TRUE(upload(bag.get()).first);
    const QList<FormPart> parts = sentParts();
    // Six parts: the five text fields and the audio; no cover was set.
    ASSERT_EQ(parts.size(), 6);
    // CR becomes %0D, LF %0A and the quote %22, so the part keeps exactly its two headers.
    EXPECT_EQ(textOf(parts[5].headers),
              textOf(fileHeaders(ASSET_DATA, QStringLiteral("a%0D%0AContent-Type: text-html%0D%0AX: %22y.ogg"))));
    EXPECT_EQ(parts[5].sha256, sha256Of(audio));
}

// Which parts an absent, missing or empty file gives.
// The audio part, and the cover part when a cover is named, always come
// from a file: without one nothing is sent (upload_file_test.cpp has the
// kinds of files refused).
TEST_F(UploadBodyTest, FilePartsComeOnlyFromFilesAndAMissingOneSendsNothing)
{
    struct Case {
        const char* what;
        bool audioExists;
        const char* artwork;  // "" none, "missing" a path that does not exist, "file" a file
        QStringList fileParts;  // empty: refused, nothing sent
    };
    const QString asset = QStringLiteral("track[asset_data]");
    const QString artwork = QStringLiteral("track[artwork_data]");
    const Case cases[] = {
        {"no cover", true, "", {asset}},
        {"a cover", true, "file", {asset, artwork}},
        {"cover path of no file", true, "missing", {}},
        {"audio file missing", false, "file", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets a fresh server, so connectionCount() counts only this case. Because the
        // server is new, the API host and the answer must be set again.
        server = std::make_unique<LoopbackHttpServer>(TestCertificates::trusted().serverConfiguration());
        useApiHost(server->url());
        answerJson(R"({"permalink_url":"https://127.0.0.1/t"})");
        // A missing audio file is a path under a "gone" folder that is never created.
        const QString audio = c.audioExists ? makeFile(QStringLiteral("rec.ogg"), 4096)
                                            : folder.filePath(QStringLiteral("gone/rec.ogg"));
        auto bag = bagFor(audio);
        // The value is wrapped in QByteArray so that the texts are compared, not two char
        // pointers.
        if (QByteArray(c.artwork) == "missing")
            bag->setProperty(ARTWORK_DATA, folder.filePath(QStringLiteral("gone/cover.png")));
        else if (QByteArray(c.artwork) == "file")
            bag->setProperty(ARTWORK_DATA, makeFile(QStringLiteral("cover.jpg"), 2048));
        const Result result = upload(bag.get());
        // A refused case fails with "does not exist" and must not even connect to the server.
        if (c.fileParts.isEmpty()) {
            EXPECT_FALSE(result.first);
            EXPECT_TRUE(result.second.contains(QStringLiteral("does not exist"))) << result.second.toStdString();
            EXPECT_EQ(server->connectionCount(), 0);
            continue;
        }
        EXPECT_EQ(result, std::make_pair(true, QStringLiteral("https://127.0.0.1/t")));
        const QList<FormPart> parts = sentParts();
        // The text fields always come first. Only the tail varies, and it holds one audio part
        // plus a cover part when one was named.
        EXPECT_EQ(namesOf(parts).mid(0, 5), kTextNames);
        EXPECT_EQ(namesOf(parts).mid(5), c.fileParts);
        for (const FormPart& part : parts.mid(5))
            EXPECT_GT(part.size, 0);
    }
}

TEST_F(UploadBodyTest, AnEmptyBagSendsNothing)
{
    // A bag with nothing set. The recording path reads as the empty string, so the message quotes
    // "".
    CommandLineInfo bag;
    EXPECT_EQ(upload(&bag), std::make_pair(false, QStringLiteral("the recording \"\" does not exist.")));
    EXPECT_EQ(server->connectionCount(), 0);
}

}  // namespace
}  // namespace orvane::test
