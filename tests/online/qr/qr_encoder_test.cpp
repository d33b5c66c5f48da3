// The encoder's contract: the codewords of the standard's worked example, the
// version chosen for the data and the level, requested versions, the limits,
// the failure results, the output layout and reentrancy.
#include "online/qr/qr_encoder.h"
#include "online/qr/qr_segments.h"
#include "online/qr/qr_symbol.h"
#include "online/qr/qr_tables.h"
#include "online/qr/qr_test_support.h"

#include <QtCore/QByteArray>

#include <gtest/gtest.h>

#include <cstdlib>
#include <future>
#include <vector>

namespace {

using dj::qr::kOutputBytes;
using qr_test::encode;
using qr_test::Encoded;

// The level numbers that EncodeData takes, from L = 0 to H = 3.
enum Level { L = 0, M = 1, Q = 2, H = 3 };

// Widened to int so that a failing EXPECT_EQ prints codewords as numbers, not as characters.
std::vector<int> bytes(const unsigned char* data, int count) { return std::vector<int>(data, data + count); }

// Bits are counted from the most significant bit of each byte. Example: bit 9 is mask 0x40 of
// output[1].
bool allZero(const std::vector<unsigned char>& output, int fromBit = 0)
{
    for (int bit = fromBit; bit < kOutputBytes * 8; ++bit)
        if ((output[std::size_t(bit / 8)] >> (7 - bit % 8)) & 1)
            return false;
    return true;
}

TEST(QrEncoder, TheStandardsWorkedExampleGivesItsCodewords)
{
    const Encoded e = encode(M, 0, "01234567");
    ASSERT_EQ(e.size, 21);
    EXPECT_EQ(e.context->QR_m_nVersion, 1);
    EXPECT_EQ(e.context->m_ncAllCodeWord, 26);
    // The 26 codewords split into 16 data codewords, ending in alternating 0xEC and 0x11 pad
    // codewords, followed by 10 error correction codewords.
    EXPECT_EQ(bytes(e.context->allCodeWords, 16), (std::vector<int>{0x10, 0x20, 0x0C, 0x56, 0x61, 0x80, 0xEC, 0x11,
                                                                    0xEC, 0x11, 0xEC, 0x11, 0xEC, 0x11, 0xEC, 0x11}));
    EXPECT_EQ(bytes(e.context->allCodeWords + 16, 10),
              (std::vector<int>{0xA5, 0x24, 0xD4, 0xC1, 0xED, 0x36, 0xC7, 0x87, 0x2C, 0x55}));
    // The standard's example symbol carries data mask 010.
    EXPECT_EQ(e.context->m_nMaskingNo, 2);
    EXPECT_EQ(e.formatData(), 0b00'010) << "level M (00) and mask 2 in the format information";
}

struct VersionCase {
    const char* what;
    QByteArray text;
    int level;
    int requested;
    int size;  // -1: nothing encoded
};

// The size is 4v + 17, so 25 means version 2, 37 version 5, 57 version 10, 137 version 30 and 177
// version 40. The 110-byte text needs exactly version 10 at H, so asking for 9 fails and asking
// for 10 succeeds.
std::vector<VersionCase> versionCases()
{
    const QByteArray letters2953(2953, 'q');
    const QByteArray mixed110 = QByteArray("abc123DEF456ghi789JKL").repeated(6).left(110);
    return {
        {"HELLO WORLD needs 10 data codewords, version 1 at H holds 9", "HELLO WORLD", H, 0, 25},
        {"HELLO WORLD at L fits version 1", "HELLO WORLD", L, 0, 21},
        {"the 110-byte text needs version group 1 at H", mixed110, H, 0, 57},
        {"2953 letters fill version 40 at L", letters2953, L, 0, 177},
        {"2954 letters fit no version", letters2953 + 'q', L, 0, -1},
        {"2953 letters do not fit version 40 at M", letters2953, M, 0, -1},
        {"7089 digits fill version 40 at L", QByteArray(7089, '7'), L, 0, 177},
        {"7090 digits fit no version", QByteArray(7090, '7'), L, 0, -1},
        {"a requested version larger than needed is kept", "HELLO WORLD", H, 5, 37},
        {"a requested version in a higher group is kept", "HELLO WORLD", Q, 30, 137},
        {"a requested version smaller than needed fails", "HELLO WORLD", H, 1, -1},
        {"a requested version below the group that fits fails", mixed110, H, 9, -1},
        {"a requested version exactly as needed", mixed110, H, 10, 57},
        {"version 41 is refused", "A", L, 41, -1},
        {"a negative version is refused", "A", L, -1, -1},
        {"level 4 is refused", "A", 4, 0, -1},
        {"a negative level is refused", "A", -1, 0, -1},
        {"more segments than the table holds fail", QByteArray("a1").repeated(1600), L, 0, -1},
    };
}

TEST(QrEncoder, ChoosesTheSmallestVersionOrFails)
{
    for (const VersionCase& c : versionCases()) {
        const Encoded e = encode(c.level, c.requested, c.text);
        EXPECT_EQ(e.size, c.size) << c.what;
        if (c.size < 0) {
            EXPECT_TRUE(allZero(e.output)) << c.what << ": the output stays all zero after -1";
        } else {
            // A successful result leaves every bit past the N x N modules zero, the same rule the
            // fuzz check applies.
            EXPECT_TRUE(allZero(e.output, e.size * e.size)) << c.what << ": every bit from N x N on is zero";
        }
    }
}

TEST(QrEncoder, ARequestedLargerVersionIsPaddedWithPadCodewords)
{
    const Encoded e = encode(H, 5, "HELLO WORLD");
    ASSERT_EQ(e.size, 37);
    // 74 bits, the terminator, then pad codewords alternating from EC up to 46 data codewords.
    const int dataCodeWords = dj::qr::QR_VersionInfo[5].ncDataCodeWord[H];
    ASSERT_EQ(dataCodeWords, 46);
    // HELLO WORLD takes the first 10 data codewords, so indexes 10 to 45 are the 36 pad codewords,
    // starting with 0xEC.
    for (int i = 10, k = 0; i < dataCodeWords; ++i, ++k)
        EXPECT_EQ(e.context->dataCodeWords[i], k % 2 == 0 ? 0xEC : 0x11) << "data codeword " << i;
}

TEST(QrEncoder, LengthZeroStopsAtTheFirstZeroByteAndAGivenLengthKeepsZeroBytes)
{
    // The length constructor keeps the zero byte inside the five bytes.
    const QByteArray withZero("AB\0CD", 5);
    unsigned char output[kOutputBytes];
    dj::qr::QrContext context;
    // Length 0 means counting up to the first zero byte, so only the two bytes before it are
    // encoded.
    ASSERT_EQ(dj::qr::EncodeData(context, L, 0, withZero.constData(), 0, output), 21);
    EXPECT_EQ(context.m_ncDataBlock, 1);
    EXPECT_EQ(context.segmentLengths[0], 2) << "only AB is encoded";

    ASSERT_EQ(dj::qr::EncodeData(context, L, 0, withZero.constData(), 5, output), 21);
    EXPECT_EQ(context.m_ncDataBlock, 1);
    EXPECT_EQ(context.segmentModes[0], dj::qr::QR_MODE_8BIT) << "a zero byte is 8-bit data";
    EXPECT_EQ(context.segmentLengths[0], 5);

    // The overload without a context has to fail the same way on an empty text.
    EXPECT_EQ(dj::qr::EncodeData(L, 0, "", 0, output), -1) << "an empty text";
    // The pointer starts at the zero byte itself, and the negative length must be refused as well.
    EXPECT_EQ(dj::qr::EncodeData(L, 0, withZero.constData() + 2, -3, output), -1) << "a zero first byte";
}

TEST(QrEncoder, AFailureAfterASuccessLeavesNothingOfIt)
{
    Encoded e = encode(L, 40, QByteArray(1000, 'x'));
    ASSERT_EQ(e.size, 177);
    // The same context and buffer as the 177-module success. Version 1 cannot hold 100 bytes at L,
    // so the earlier symbol's bits must all be cleared.
    e.size = dj::qr::EncodeData(*e.context, L, 1, QByteArray(100, 'x').constData(), 100, e.output.data());
    EXPECT_EQ(e.size, -1);
    EXPECT_TRUE(allZero(e.output));
}

TEST(QrEncoder, FunctionPatternsSitWhereTheStandardPutsThem)
{
    // Version 1 has no alignment pattern, 7 is the first version with version information, and 40
    // is the largest.
    for (const int version : {1, 2, 6, 7, 21, 40}) {
        const Encoded e = encode(Q, version, "FINDER 42");
        ASSERT_EQ(e.size, 4 * version + 17) << "version " << version;
        const int n = e.size;
        // Finder cores and their rings, the separators, the timing lines and the dark module.
        for (const auto& [fx, fy] : {std::pair{0, 0}, std::pair{n - 7, 0}, std::pair{0, n - 7}}) {
            // A dark corner, centre and opposite corner, with light modules one step in from the
            // corner and two steps right of the centre. Example: for n = 21 the top-right finder
            // starts at x 14.
            EXPECT_TRUE(e.dark(fx + 3, fy + 3) && e.dark(fx, fy) && e.dark(fx + 6, fy + 6));
            EXPECT_FALSE(e.dark(fx + 1, fy + 1) || e.dark(fx + 5, fy + 3));
        }
        // The light separator lies at column or row 7 beside the top-left finder, at column n - 8
        // beside the top-right one and at row n - 8 beside the bottom-left one. Example: for n =
        // 21 that is column and row 13.
        for (int k = 0; k < 8; ++k)
            EXPECT_FALSE(e.dark(k, 7) || e.dark(7, k) || e.dark(n - 8, k) || e.dark(k, n - 8)) << "separators";
        // The timing lines run between the separators, from 8 to n - 9, and are dark at even
        // coordinates. Example: for n = 21 that is 8 to 12.
        for (int k = 8; k <= n - 9; ++k) {
            EXPECT_EQ(e.dark(k, 6), k % 2 == 0) << "timing row, version " << version << ", x " << k;
            EXPECT_EQ(e.dark(6, k), k % 2 == 0) << "timing column, version " << version << ", y " << k;
        }
        // Example: for n = 21 the dark module is at x 8, y 13.
        EXPECT_TRUE(e.dark(8, n - 8)) << "the dark module";
        EXPECT_NE(e.formatData(), -1) << "both format copies agree";
        if (version >= 7) {
            EXPECT_EQ(e.versionBlock(), dj::qr::VersionInformation(version)) << "version " << version;
        }
    }
}

TEST(QrEncoder, VersionTwoHasOneAlignmentPatternCentredOn18)
{
    const Encoded e = encode(L, 2, "alignment");
    ASSERT_EQ(e.size, 25);
    // For n = 25 the centre 18 is n - 7. The outer ring of the 5 x 5 pattern and its centre are
    // dark, and the ring between them is light.
    for (int dy = -2; dy <= 2; ++dy)
        for (int dx = -2; dx <= 2; ++dx) {
            const bool ring = std::abs(dx) == 2 || std::abs(dy) == 2;
            EXPECT_EQ(e.dark(18 + dx, 18 + dy), ring || (dx == 0 && dy == 0)) << dx << "," << dy;
        }
}

TEST(QrEncoder, FormatAndVersionInformationAreTheStandardsCodeWords)
{
    // Level M and mask 0 give all-zero data bits, whose BCH remainder is zero too, so only the XOR
    // mask is left.
    EXPECT_EQ(dj::qr::FormatInformation(M, 0), 0x5412) << "M, mask 0 is the mask pattern itself";
    EXPECT_EQ(dj::qr::FormatInformation(L, 4), 0b110011000101111);
    EXPECT_EQ(dj::qr::FormatInformation(H, 7), 0b000100000111011);
    EXPECT_EQ(dj::qr::FormatInformation(Q, 2), 0b011111100110001);
    EXPECT_EQ(dj::qr::VersionInformation(7), 0x07C94);
    EXPECT_EQ(dj::qr::VersionInformation(40), 0x28C69);
}

TEST(QrEncoder, EncodesInParallelAsItDoesAlone)
{
    std::vector<QByteArray> texts;
    for (int i = 0; i < 16; ++i)
        texts.push_back("https://party.example/p/" + QByteArray::number(i * 7919) + "?code=" + QByteArray(i * 13, 'z'));
    std::vector<QByteArray> alone;
    for (const QByteArray& t : texts)
        alone.push_back(encode(H, 0, t).modulesText());
    std::vector<std::future<QByteArray>> together;
    for (const QByteArray& t : texts)
        together.push_back(std::async(std::launch::async, [t] { return encode(H, 0, t).modulesText(); }));
    // get() waits for each result, and each is compared with the serial encoding of the same text.
    for (std::size_t i = 0; i < texts.size(); ++i)
        EXPECT_EQ(together[i].get(), alone[i]) << texts[i].constData();
}

}  // namespace
