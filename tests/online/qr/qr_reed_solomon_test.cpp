// Error correction: the field tables, the generator polynomials and every
// block of real symbols checked as code words (zero syndromes).
#include "online/qr/qr_reed_solomon.h"
#include "online/qr/qr_tables.h"
#include "online/qr/qr_test_support.h"

#include <QtCore/QByteArray>

#include <gtest/gtest.h>

#include <vector>

namespace {

using dj::qr::byExpToInt;
using dj::qr::byIntToExp;

// Multiplies in GF(256) by adding logarithms mod 255. Zero has no logarithm, so it is handled
// first. Example: 2^200 times 2^100 is 2^(300 mod 255) = 2^45.
int multiply(int a, int b)
{
    if (a == 0 || b == 0)
        return 0;
    return byExpToInt[std::size_t((byIntToExp[std::size_t(a)] + byIntToExp[std::size_t(b)]) % 255)];
}

// The polynomial with coefficients `c` (highest power first) at x.
int evaluate(const std::vector<int>& c, int x)
{
    // Horner's rule with field arithmetic: multiply by x, then XOR in the next coefficient. A zero
    // at x = 2^k means 2^k is a root, so for a block this value is its k-th syndrome.
    int value = 0;
    for (const int coefficient : c)
        value = multiply(value, x) ^ coefficient;
    return value;
}

TEST(QrReedSolomon, FieldTablesAreInverse)
{
    EXPECT_EQ(byExpToInt[0], 1);
    EXPECT_EQ(byExpToInt[8], 0x1D) << "2^8 reduced by x^8 + x^4 + x^3 + x^2 + 1";
    EXPECT_EQ(byExpToInt[255], 1);
    // All 255 powers must be distinct nonzero values, and byIntToExp must map each back to its
    // exponent. Index 255 wraps to 1 again.
    std::vector<bool> seen(256, false);
    for (int i = 0; i < 255; ++i) {
        const int v = byExpToInt[std::size_t(i)];
        EXPECT_FALSE(seen[std::size_t(v)]) << "2 generates the field: " << i;
        seen[std::size_t(v)] = true;
        EXPECT_EQ(byIntToExp[std::size_t(v)], i);
    }
}

TEST(QrReedSolomon, GeneratorPolynomialsAreTheStandards)
{
    // Logarithms of the coefficients below the leading one (the standard's annex).
    EXPECT_EQ(std::vector<int>(dj::qr::byRSExp7.begin(), dj::qr::byRSExp7.end()),
              (std::vector<int>{87, 229, 146, 149, 238, 102, 21}));
    EXPECT_EQ(std::vector<int>(dj::qr::byRSExp10.begin(), dj::qr::byRSExp10.end()),
              (std::vector<int>{251, 67, 46, 61, 118, 70, 64, 94, 32, 45}));
    // Every generator has its n roots 2^0 .. 2^(n-1), and every error-correction count in use has one.
    for (int n = 1; n <= dj::qr::kMaxRSCodeWords; ++n) {
        // Missing generators are skipped here, but the loop below requires one for every count the
        // version table uses.
        const unsigned char* logs = dj::qr::byRSExp[std::size_t(n)];
        if (logs == nullptr)
            continue;
        // byRSExp leaves out the leading coefficient 1, so it is put back before evaluating at
        // each 2^root.
        std::vector<int> g{1};
        for (int k = 0; k < n; ++k)
            g.push_back(byExpToInt[logs[k]]);
        for (int root = 0; root < n; ++root)
            EXPECT_EQ(evaluate(g, byExpToInt[std::size_t(root)]), 0) << "n " << n << " root 2^" << root;
    }
    // Only the first group is checked. The table test requires the second group to be one longer
    // in both total and data, so its correction count is the same.
    for (int v = 1; v <= dj::qr::kMaxVersion; ++v)
        for (int level = 0; level < 4; ++level) {
            const auto& group = dj::qr::QR_VersionInfo[v].RS_BlockInfo1[level];
            EXPECT_NE(dj::qr::byRSExp[std::size_t(group.ncAllCodeWord - group.ncDataCodeWord)], nullptr)
                << "version " << v << " level " << level;
        }
}

// The blocks of a symbol's interleaved codewords, each data then error correction.
std::vector<std::vector<int>> blocksOf(const dj::qr::QrContext& context)
{
    // Codewords are interleaved column-wise: data word j of block b sits at count * j + b.
    // Second-group blocks have one extra data word after the first group's last column, and
    // correction word j sits at data + count * j + b. Example: 4 blocks of which 2 are second
    // group, 15 data words each in the first; block 3's extra word is at 4 * 15 + 1 = 61.
    const auto& info = dj::qr::QR_VersionInfo[context.QR_m_nVersion];
    const auto& first = info.RS_BlockInfo1[context.m_nLevel];
    const auto& second = info.RS_BlockInfo2[context.m_nLevel];
    const int count = first.ncRSBlock + second.ncRSBlock;
    const int data = info.ncDataCodeWord[context.m_nLevel];
    const int ec = first.ncAllCodeWord - first.ncDataCodeWord;
    std::vector<std::vector<int>> blocks(static_cast<std::size_t>(count));
    for (int b = 0; b < count; ++b) {
        const bool inSecond = b >= first.ncRSBlock;
        for (int j = 0; j < first.ncDataCodeWord; ++j)
            blocks[std::size_t(b)].push_back(context.allCodeWords[count * j + b]);
        if (inSecond)
            blocks[std::size_t(b)].push_back(context.allCodeWords[count * first.ncDataCodeWord + b - first.ncRSBlock]);
        for (int j = 0; j < ec; ++j)
            blocks[std::size_t(b)].push_back(context.allCodeWords[data + count * j + b]);
    }
    return blocks;
}

TEST(QrReedSolomon, EveryBlockIsACodeWord)
{
    const QByteArray text = "RS 0123";
    for (const int version : {1, 5, 7, 10, 15, 27, 36, 40})
        for (int level = 0; level < 4; ++level) {
            const qr_test::Encoded e = qr_test::encode(level, version, text);
            // A version v symbol has side 4v + 17, so a wrong size shows the wrong version was
            // chosen.
            ASSERT_EQ(e.size, 4 * version + 17);
            const auto& first = dj::qr::QR_VersionInfo[version].RS_BlockInfo1[level];
            const int ec = first.ncAllCodeWord - first.ncDataCodeWord;
            const auto blocks = blocksOf(*e.context);
            std::vector<int> data;
            for (std::size_t b = 0; b < blocks.size(); ++b) {
                // Cutting the last ec words off each block leaves its data part. Joined in block
                // order, these must give back dataCodeWords.
                data.insert(data.end(), blocks[b].begin(), blocks[b].end() - ec);
                for (int root = 0; root < ec; ++root)
                    ASSERT_EQ(evaluate(blocks[b], byExpToInt[std::size_t(root)]), 0)
                        << "version " << version << " level " << qr_test::levelName(level) << " block " << b
                        << " syndrome " << root;
            }
            const int count = dj::qr::QR_VersionInfo[version].ncDataCodeWord[level];
            EXPECT_EQ(data, std::vector<int>(e.context->dataCodeWords, e.context->dataCodeWords + count))
                << "the blocks hold the data stream in order, version " << version;
        }
}

TEST(QrReedSolomon, RemainderOfTheWorkedExample)
{
    // The six bytes from the numeric example (see the segments test) followed by pad bytes, 16
    // data words in all. GetRSCodeWord leaves the 10 remainder words at the start of the buffer.
    unsigned char work[dj::qr::kRSWorkSize] = {0x10, 0x20, 0x0C, 0x56, 0x61, 0x80, 0xEC, 0x11,
                                               0xEC, 0x11, 0xEC, 0x11, 0xEC, 0x11, 0xEC, 0x11};
    dj::qr::GetRSCodeWord(work, 16, 10);
    EXPECT_EQ(std::vector<int>(work, work + 10),
              (std::vector<int>{0xA5, 0x24, 0xD4, 0xC1, 0xED, 0x36, 0xC7, 0x87, 0x2C, 0x55}));
}

}  // namespace
