// Segmentation into mode runs and the bit stream: the encoder's own rules for
// joining runs, the bit counts per version group, the character classes and
// the bit writer's limit.
#include "online/qr/qr_characters.h"
#include "online/qr/qr_segments.h"
#include "online/qr/qr_test_support.h"

#include <QtCore/QByteArray>

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

namespace {

using dj::qr::QR_MODE_8BIT;
using dj::qr::QR_MODE_ALPHABET;
using dj::qr::QR_MODE_KANJI;
using dj::qr::QR_MODE_NUMERAL;
using Segment = std::pair<int, int>;  // mode, length in bytes

// One encoding case: the input, its version group (0, 1 or 2, which sets the count field widths),
// the segments expected as mode and byte length, and the total bit count expected.
struct SegmentCase {
    QByteArray text;
    int group;
    std::vector<Segment> segments;
    int bits;
};

// Only the first m_ncDataBlock table entries are live.
std::vector<Segment> segmentsOf(const dj::qr::QrContext& context)
{
    std::vector<Segment> segments;
    for (int b = 0; b < context.m_ncDataBlock; ++b)
        segments.emplace_back(context.segmentModes[b], context.segmentLengths[b]);
    return segments;
}

TEST(QrSegments, JoinsRunsAsTheEncoderPrescribes)
{
    // The bit counts show the joining rule. In "x123456y", split costs 20 + 34 + 20 = 74 and
    // joined would cost 4 + 8 + 64 = 76, so it stays split. In "x12345y", split would cost 20 + 31
    // + 20 = 71 and joined costs 68, so it is joined. Group 2 adds 4 count bits to "01234567": 41
    // becomes 45.
    const SegmentCase cases[] = {
        {"12345abcde67890FGHIJ", 0, {{QR_MODE_NUMERAL, 5}, {QR_MODE_8BIT, 5}, {QR_MODE_ALPHABET, 10}}, 151},
        {"abc123DEF456ghi789JKL", 0, {{QR_MODE_8BIT, 15}, {QR_MODE_ALPHABET, 6}}, 178},
        {"x12345y", 0, {{QR_MODE_8BIT, 7}}, 4 + 8 + 56},
        {"x123456y", 0, {{QR_MODE_8BIT, 1}, {QR_MODE_NUMERAL, 6}, {QR_MODE_8BIT, 1}}, 74},
        {"ABC123", 0, {{QR_MODE_ALPHABET, 6}}, 46},
        {"AB1234567", 0, {{QR_MODE_ALPHABET, 2}, {QR_MODE_NUMERAL, 7}}, 62},
        {"HELLO world", 0, {{QR_MODE_ALPHABET, 6}, {QR_MODE_8BIT, 5}}, 98},
        {QByteArray("abc123DEF456ghi789JKL").repeated(6).left(110), 1, {{QR_MODE_8BIT, 110}}, 900},
        {"01234567", 0, {{QR_MODE_NUMERAL, 8}}, 41},
        {"01234567", 2, {{QR_MODE_NUMERAL, 8}}, 45},
        // Two kanji characters (Shift-JIS 0x935F, 0xE4AA), then digits.
        {"\x93\x5F\xE4\xAA"
         "12345678",
         0,
         {{QR_MODE_KANJI, 4}, {QR_MODE_NUMERAL, 8}},
         38 + 41},
        // Kanji between short 8-bit runs costs more than one 8-bit segment.
        {"ab\x93\x5F\xE4\xAA"
         "cd",
         0,
         {{QR_MODE_8BIT, 8}},
         4 + 8 + 64},
    };
    for (const SegmentCase& c : cases) {
        auto context = std::make_unique<dj::qr::QrContext>();
        // A fresh context per case, so no segment or bit count carries over.
        ASSERT_TRUE(dj::qr::EncodeSourceData(*context, c.text.constData(), int(c.text.size()), c.group))
            << c.text.constData();
        EXPECT_EQ(segmentsOf(*context), c.segments) << c.text.constData();
        EXPECT_EQ(context->m_ncDataCodeWordBit, c.bits) << c.text.constData();
    }
}

TEST(QrSegments, VersionChoiceSegmentsAfreshForEachGroup)
{
    // At H version 9 holds 100 data codewords: group 0 cannot take the 110
    // bytes, and group 1 codes them as one 8-bit segment with a 16-bit count.
    const QByteArray text = QByteArray("abc123DEF456ghi789JKL").repeated(6).left(110);
    auto context = std::make_unique<dj::qr::QrContext>();
    context->m_nLevel = 3;
    // Version 10 is the first to fit at H. The segments and bits left in the context are those of
    // group 1: 4 + 16 + 110 * 8 = 900.
    EXPECT_EQ(dj::qr::GetEncodeVersion(*context, 0, text.constData(), int(text.size())), 10);
    EXPECT_EQ(segmentsOf(*context), (std::vector<Segment>{{QR_MODE_8BIT, 110}}));
    EXPECT_EQ(context->m_ncDataCodeWordBit, 900);
}

TEST(QrSegments, NumericBitsFollowTheStandardsExample)
{
    auto context = std::make_unique<dj::qr::QrContext>();
    ASSERT_TRUE(dj::qr::EncodeSourceData(*context, "01234567", 8, 0));
    // 0001 0000001000 0000001100 0101011001 1000011
    const unsigned char expected[] = {0x10, 0x20, 0x0C, 0x56, 0x61, 0x80};
    // 41 bits in all. The sixth byte holds only the final 1 bit, so it reads 0x80.
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(context->dataCodeWords[i], expected[i]) << "byte " << i;
}

TEST(QrSegments, CharacterClassesAndValues)
{
    const QByteArray alphabet = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ $%*+-./:";
    // Every byte value is tried. Digits are the only numerals, and alphanumerics are the 45 listed
    // characters, each valued at its position (A is 10). Byte 0 must not count as alphanumeric.
    for (int c = 0; c < 256; ++c) {
        const auto byte = static_cast<unsigned char>(c);
        EXPECT_EQ(dj::qr::IsNumeralData(byte), c >= '0' && c <= '9') << c;
        const qsizetype value = alphabet.indexOf(char(c));
        EXPECT_EQ(dj::qr::IsAlphabetData(byte), c != 0 && value >= 0) << c;
        if (c != 0 && value >= 0) {
            EXPECT_EQ(dj::qr::AlphabetToBinary(byte), value) << c;
        }
    }
    // The standard's kanji examples.
    EXPECT_EQ(dj::qr::KanjiToBinaly(0x935F), 0xD9F);
    EXPECT_EQ(dj::qr::KanjiToBinaly(0xE4AA), 0x1AAA);
    // The first and last code points map to 0 and to 0x1FFF, the largest 13-bit value.
    EXPECT_EQ(dj::qr::KanjiToBinaly(0x8140), 0);
    EXPECT_EQ(dj::qr::KanjiToBinaly(0xEBBF), 0x1FFF);

    // These cover the first-byte ranges 0x81 to 0x9F and 0xE0 to 0xEB, the last code 0xEBBF, and
    // the lower bound 0x40 on the second byte. The 0x9F row must stop at 0xFC, yet the 0x81 row
    // must accept 0x7F and 0xFF, and 0xE9 must accept a letter.
    const struct {
        unsigned char first, second;
        bool kanji;
    } pairs[] = {
        {0x81, 0x40, true},  {0x81, 0x3F, false}, {0x80, 0x40, false}, {0xA0, 0x80, false}, {0xDF, 0x80, false},
        {0xE0, 0x40, true},  {0xEB, 0xBF, true},  {0xEB, 0xC0, false}, {0xEC, 0x40, false}, {0x9F, 0xFC, true},
        {0x9F, 0xFD, false}, {0x81, 0x7F, true},  {0x81, 0xFF, true},  {0xE9, 't', true},
    };
    for (const auto& p : pairs)
        EXPECT_EQ(dj::qr::IsKanjiData(p.first, p.second), p.kanji) << std::hex << int(p.first) << " " << int(p.second);
}

TEST(QrSegments, BitCountsPerVersionGroup)
{
    // Mode takes 4 bits, then a count field per group: numeral 10/12/14, alphanumeric 9/11/13,
    // 8-bit 8/16/16, kanji 8/10/12. Data takes 10 bits per three digits (7 for two, 4 for one), 11
    // per pair of alphanumerics (6 for one), 8 per byte, and 13 per kanji pair of bytes.
    const struct {
        int mode, length, group, bits;
    } cases[] = {
        {QR_MODE_NUMERAL, 8, 0, 4 + 10 + 20 + 7}, {QR_MODE_NUMERAL, 7, 1, 4 + 12 + 20 + 4},
        {QR_MODE_NUMERAL, 3, 2, 4 + 14 + 10},     {QR_MODE_ALPHABET, 5, 0, 4 + 9 + 22 + 6},
        {QR_MODE_ALPHABET, 4, 1, 4 + 11 + 22},    {QR_MODE_ALPHABET, 1, 2, 4 + 13 + 6},
        {QR_MODE_8BIT, 3, 0, 4 + 8 + 24},         {QR_MODE_8BIT, 3, 1, 4 + 16 + 24},
        {QR_MODE_8BIT, 3, 2, 4 + 16 + 24},        {QR_MODE_KANJI, 4, 0, 4 + 8 + 26},
        {QR_MODE_KANJI, 4, 1, 4 + 10 + 26},       {QR_MODE_KANJI, 4, 2, 4 + 12 + 26},
    };
    for (const auto& c : cases)
        EXPECT_EQ(dj::qr::GetBitLength(static_cast<unsigned char>(c.mode), c.length, c.group), c.bits)
            << "mode " << c.mode << " length " << c.length << " group " << c.group;
}

TEST(QrSegments, TheBitWriterStopsAtTheDataCapacity)
{
    // Two bytes beyond the capacity, so a write past the limit would show.
    std::vector<unsigned char> buffer(dj::qr::kMaxDataCodeWords + 2, 0);
    // Writes the value's low bits most significant first from bit position 3 and returns the next
    // position, 3 + 3 = 6.
    EXPECT_EQ(dj::qr::SetBitStream(3, 0x5, 3, buffer.data()), 6);
    EXPECT_EQ(buffer[0], 0x14) << "101 at bits 3 to 5";
    // A failed position of -1 passes straight through, so one failure poisons every later write.
    EXPECT_EQ(dj::qr::SetBitStream(-1, 1, 1, buffer.data()), -1);
    // A write may end exactly at kMaxDataBits; one bit further fails.
    EXPECT_EQ(dj::qr::SetBitStream(dj::qr::kMaxDataBits - 16, 0xFFFF, 16, buffer.data()), dj::qr::kMaxDataBits);
    EXPECT_EQ(dj::qr::SetBitStream(dj::qr::kMaxDataBits - 15, 0xFFFF, 16, buffer.data()), -1);
    EXPECT_EQ(buffer[dj::qr::kMaxDataCodeWords], 0) << "nothing written past the capacity";

    // A stream that passes the capacity stays failed.
    auto context = std::make_unique<dj::qr::QrContext>();
    const QByteArray tooLong(2955, 'q');
    // Too long for the capacity: the call returns false and leaves the bit count at -1.
    EXPECT_FALSE(dj::qr::EncodeSourceData(*context, tooLong.constData(), int(tooLong.size()), 2));
    EXPECT_EQ(context->m_ncDataCodeWordBit, -1);
}

TEST(QrSegments, TheSegmentTableNeverOverflows)
{
    // 2956 alternating runs fill the table exactly; joined, they are one alphanumeric segment.
    auto context = std::make_unique<dj::qr::QrContext>();
    // Alternating digits and letters make 2956 runs of one character. Since digits are
    // alphanumeric too, all of them join into one segment.
    const QByteArray alternating = QByteArray("1A").repeated(1478);
    ASSERT_TRUE(dj::qr::EncodeSourceData(*context, alternating.constData(), int(alternating.size()), 2));
    EXPECT_EQ(segmentsOf(*context), (std::vector<Segment>{{QR_MODE_ALPHABET, 2956}}));
    // One run more than the table holds: segmenting stops and the data do not fit.
    const QByteArray more = alternating + "1";
    // 2957 runs overflow the table, so the call fails and the bit count stays -1.
    EXPECT_FALSE(dj::qr::EncodeSourceData(*context, more.constData(), int(more.size()), 2));
    EXPECT_EQ(context->m_ncDataCodeWordBit, -1);
}

}  // namespace
