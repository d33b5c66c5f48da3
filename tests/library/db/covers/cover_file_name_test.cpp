// The cover file name of an album: an MD5 digest of the lower-case album and
// artist as Latin-1 bytes.
#include "library/db/covers/cover_image_fetcher.h"

#include <QtCore/QCryptographicHash>

#include <gtest/gtest.h>

namespace {

using dj::CoverImageFetcher;

// Hex digest of the given bytes, in lower case because toHex gives it that way, so each
// expectation is built from the exact byte string the name should be hashed from.
QString md5Of(const QByteArray& bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex());
}

TEST(CoverFileName, NamesFollowTheAlbumAndArtistWithoutCase)
{
    struct Case {
        const char* what;
        QString album;
        QString artist;
        QString expected;
    };
    // The first three cases share this name because they differ only in letter case; the swapped
    // case below must come out different.
    const QString abcdef = QStringLiteral("e80b5017098950fc58aad83c8c14978e");
    // Each expectation is a digest of the album bytes followed by the artist bytes. É (U+00C9) is
    // expected lowered to é and kept as the one byte 0xE9. The three Cyrillic letters and the one
    // CJK letter each become a single '?', four in all.
    const Case cases[] = {
        {"album then artist, lower case", QStringLiteral("Abc"), QStringLiteral("Def"), abcdef},
        {"album in capitals", QStringLiteral("ABC"), QStringLiteral("Def"), abcdef},
        {"artist in capitals", QStringLiteral("abc"), QStringLiteral("DEF"), abcdef},
        {"album and artist swapped", QStringLiteral("Def"), QStringLiteral("Abc"), md5Of("defabc")},
        {"Latin-1 letters kept as their byte", QStringLiteral("Caf\u00c9"), QString(), md5Of("caf\xe9")},
        {"letters outside Latin-1 become ?", QStringLiteral("\u041c\u0438\u0440"), QStringLiteral("\u6771"),
         md5Of("????")},
        {"nothing at all", QString(), QString(), md5Of("")},
    };
    for (const Case& c : cases) {
        // Every case passes the same third argument and still expects a digest of album and artist
        // alone.
        EXPECT_EQ(CoverImageFetcher::getCoverFilename(c.album, c.artist, QStringLiteral("ignored")), c.expected)
            << c.what;
    }
    // Called with two arguments, so the third has a default; reversing album and artist must not
    // give the first cases' name.
    EXPECT_NE(CoverImageFetcher::getCoverFilename(QStringLiteral("Def"), QStringLiteral("Abc")), abcdef);
}

}  // namespace
