// The party link as the success view shows and encodes it: the bytes of the
// QR code for ASCII, web addresses beyond ASCII and other text; the label's
// link and the QR code naming one address; hostile links shown as text.
#include "online/party/party_test_support.h"
#include "online/party_link.h"
#include "online/party_upload_widget.h"
#include "online/qr_widget.h"

#include <QtWidgets/QLabel>

#include <gtest/gtest.h>

namespace party_link_cases {

TEST(PartyLinkBytes, AsciiStaysWebAddressesAreEncodedOtherTextIsLatin1)
{
    struct Case {
        const char* name;
        QString text;
        QByteArray bytes;
    };
    // Pure ASCII is kept byte for byte, even when it is no address. Web addresses with characters
    // beyond ASCII become percent-encoded UTF-8, with the host in punycode. Any other text becomes
    // Latin-1, where a character beyond Latin-1 turns into "?".
    const Case cases[] = {
        {"ASCII link", QStringLiteral("https://party.example/p/Xy7?code=1&x=%41"), "https://party.example/p/Xy7?code=1&x=%41"},
        {"ASCII that is no address", QStringLiteral("javascript:alert(1)"), "javascript:alert(1)"},
        {"ASCII with a space in the address", QStringLiteral("http://party.example/a b"), "http://party.example/a b"},
        {"accent in the path", QStringLiteral("https://party.example/f\u00eate"), "https://party.example/f%C3%AAte"},
        {"kanji-like Latin-1 letters", QStringLiteral("http://party.example/\u00e0a\u00ebb"),
         "http://party.example/%C3%A0a%C3%ABb"},
        {"beyond Latin-1 in the query", QStringLiteral("https://party.example/p?n=\u20ac"),
         "https://party.example/p?n=%E2%82%AC"},
        {"accented host", QStringLiteral("https://f\u00eate.example/p"), "https://xn--fte-fma.example/p"},
        {"accented text, no address", QStringLiteral("f\u00eate"), "f\xea" "te"},
        {"accented, no web scheme", QStringLiteral("ftp://party.example/f\u00eate"), "ftp://party.example/f\xea" "te"},
        {"accented, no host", QStringLiteral("https:f\u00eate"), "https:f\xea" "te"},
        {"beyond Latin-1, no address", QStringLiteral("\u20ac5"), "?5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(dj::qrCodeBytes(c.text), c.bytes);
    }
}

TEST(PartyLinkLabel, LabelLinkAndQrCodeNameTheSameAddress)
{
    // Decoding the QR picture needs the zbarimg tool, so without it the test is skipped instead of
    // failing.
    if (!party_test::zbar())
        GTEST_SKIP() << "zbarimg (zbar-tools) is not installed";
    const QString links[] = {
        QStringLiteral("https://party.example/f\u00eate/\u00e0b"),
        QStringLiteral("http://party.example/p/\u20ac?q=a&b=c"),
        QStringLiteral("https://party.example/p/Xy7Qz2"),
    };
    for (const QString& link : links) {
        SCOPED_TRACE(link.toStdString());
        dj::party_upload_widget dialog(false, nullptr);
        dialog.handleUploadSuccess(link, QStringLiteral("1"), QStringLiteral("2"));
        const auto* label = dialog.findChild<QLabel*>(QStringLiteral("_uploadURLLabel"));
        const QStringList labelLinks = party_test::labelLinks(*label);
        // The label must hold exactly one anchor; ASSERT stops this link's checks when it does
        // not.
        ASSERT_EQ(labelLinks.size(), 1);
        // The visible label text is the link as given, with its non-ASCII characters unencoded.
        EXPECT_EQ(party_test::labelShownText(*label), link);

        const auto* code = dialog.findChild<QRWidget*>(QStringLiteral("_QRWidget"));
        const QImage picture = code->getImage();
        ASSERT_FALSE(picture.isNull());
        const QByteArray expected = dj::qrCodeBytes(link);
        // A white border of a quarter of the width is added around the picture before decoding;
        // the expected bytes are passed to the decoder as well.
        const QByteArray decoded = party_test::decodeImage(party_test::padWhite(picture, picture.width() / 4), expected);
        // The decoded bytes are parsed in strict mode, so the encoded link must be a valid URL
        // that compares equal to the label's anchor.
        EXPECT_EQ(QUrl::fromEncoded(decoded, QUrl::StrictMode), QUrl(labelLinks.front()));
        EXPECT_EQ(QUrl(labelLinks.front()), QUrl(link));
    }
}

TEST(PartyLinkLabel, HostileLinksAreShownAsTextWithoutLink)
{
    const QString hostile[] = {
        QStringLiteral("javascript:alert(1)"),
        QStringLiteral("<b>x</b>"),
        QStringLiteral("file:///etc/passwd"),
        QStringLiteral("\"><a href=\"file:///etc/passwd\">x</a>"),
        QStringLiteral("https://party.example/\"><img src=x>"),
        QStringLiteral("smb://server/share"),
    };
    for (const QString& link : hostile) {
        SCOPED_TRACE(link.toStdString());
        dj::party_upload_widget dialog(false, nullptr);
        dialog.handleUploadSuccess(link, QStringLiteral("1"), QStringLiteral("2"));
        const auto* label = dialog.findChild<QLabel*>(QStringLiteral("_uploadURLLabel"));
        // A hostile link is still shown character for character.
        EXPECT_EQ(party_test::labelShownText(*label), link);
        // No anchor is made for it.
        EXPECT_TRUE(party_test::labelLinks(*label).isEmpty());
        // No '<' may remain in the stored text; markup characters are escaped.
        EXPECT_FALSE(label->text().contains(QLatin1Char('<'))) << label->text().toStdString();
    }
}

// A link longer than a label shows is shortened in the middle, the anchor
// keeping the whole link, so that the dialog stays narrower than a screen.
TEST(PartyLinkLabel, ALongLinkIsShortenedInTheMiddleAndLinksWhole)
{
    // The link is over 1500 characters long, far more than the label shows.
    const QString link = QStringLiteral("https://party.example/p/?") + QString(1500, QLatin1Char('a')) +
                         QStringLiteral("&end=z");
    dj::party_upload_widget dialog(false, nullptr);
    dialog.handleUploadSuccess(link, QStringLiteral("1"), QStringLiteral("2"));
    const auto* label = dialog.findChild<QLabel*>(QStringLiteral("_uploadURLLabel"));
    const QString shown = party_test::labelShownText(*label);
    // The shown text is exactly kShownLinkChars characters long, with the ellipsis counted.
    EXPECT_EQ(shown.size(), dj::kShownLinkChars);
    EXPECT_TRUE(shown.startsWith(QStringLiteral("https://party.example/p/?aaa"))) << shown.toStdString();
    EXPECT_TRUE(shown.endsWith(QStringLiteral("aaa&end=z"))) << shown.toStdString();
    // U+2026 is the ellipsis character placed where the middle of the link was cut.
    EXPECT_TRUE(shown.contains(QChar(0x2026)));
    const QStringList links = party_test::labelLinks(*label);
    ASSERT_EQ(links.size(), 1);
    EXPECT_EQ(QUrl(links.front()), QUrl(link));
    // The shortened text keeps the dialog's preferred width under 1280 pixels.
    EXPECT_LT(dialog.sizeHint().width(), 1280);
    // A link exactly kShownLinkChars long is shown whole; shortening starts only beyond that
    // length.
    EXPECT_EQ(dj::shownLinkText(link.left(dj::kShownLinkChars)), link.left(dj::kShownLinkChars));
}

}  // namespace party_link_cases
