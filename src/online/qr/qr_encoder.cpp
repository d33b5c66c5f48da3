/*
 * Turns a byte string into a QR symbol. GetEncodeVersion splits the input into mode segments,
 * writes the data bits and picks the smallest fitting version. terminateAndPad then fills the
 * version's data capacity, and buildCodeWords interleaves the Reed-Solomon blocks. FormatModule
 * lays the codewords into the module matrix, and the matrix is finally packed row by row into the
 * output bits. All working storage lives in the QrContext passed through every step.
 */
#include "online/qr/qr_encoder.h"

#include "online/qr/qr_reed_solomon.h"
#include "online/qr/qr_segments.h"
#include "online/qr/qr_symbol.h"
#include "online/qr/qr_tables.h"

#include <algorithm>
#include <cstring>

namespace dj::qr {

namespace {

// The two pad codewords alternate, starting with 0xEC, until the data capacity is full.
constexpr unsigned char kPadCodeWords[2] = {0xEC, 0x11};

int sourceLength(const char* source, int length)
{
    // A length of 0 or less means the source ends at its first zero byte.
    if (length > 0)
        return length;
    return static_cast<int>(std::strlen(source));
}

void clearWorkingStorage(QrContext& context)
{
    std::memset(context.moduleMatrix, 0, sizeof context.moduleMatrix);
    std::memset(context.allCodeWords, 0, sizeof context.allCodeWords);
    std::memset(context.dataCodeWords, 0, sizeof context.dataCodeWords);
    std::memset(context.segmentModes, 0, sizeof context.segmentModes);
    std::memset(context.segmentLengths, 0, sizeof context.segmentLengths);
    std::memset(context.rsWork, 0, sizeof context.rsWork);
}

// Terminator and pad codewords up to the version's data capacity at the level.
void terminateAndPad(QrContext& context, int dataCodeWords)
{
    // Up to four zero bits, fewer when capacity is short. With 19 codewords (152 bits) and 150
    // bits written, only 2 terminator bits are added.
    const int terminator = std::min(4, 8 * dataCodeWords - context.m_ncDataCodeWordBit);
    if (terminator > 0)
        context.m_ncDataCodeWordBit = SetBitStream(context.m_ncDataCodeWordBit, 0, terminator, context.dataCodeWords);
    // Padding starts at the next whole byte. The unused bits of a partly filled byte are already
    // zero because the storage was cleared.
    for (int i = (context.m_ncDataCodeWordBit + 7) / 8, k = 0; i < dataCodeWords; ++i, ++k)
        context.dataCodeWords[i] = kPadCodeWords[k % 2];
}

// Interleaves the data codewords of all blocks and appends their interleaved
// error-correction codewords.
void buildCodeWords(QrContext& context, int dataCodeWords)
{
    const QrVersionInfo& info = QR_VersionInfo[context.QR_m_nVersion];
    const QrBlockGroup& first = info.RS_BlockInfo1[context.m_nLevel];
    const QrBlockGroup& second = info.RS_BlockInfo2[context.m_nLevel];
    const int blocks = first.ncRSBlock + second.ncRSBlock;
    const int d1 = first.ncDataCodeWord;
    // The error-correction count is taken from the first group and used for the blocks of both
    // groups.
    const int ecCount = first.ncAllCodeWord - first.ncDataCodeWord;

    int source = 0;
    for (int b = 0; b < blocks; ++b) {
        const bool inSecond = b >= first.ncRSBlock;
        const int d = inSecond ? second.ncDataCodeWord : d1;
        // Codeword j of block b goes to index blocks × j + b, so the output takes codeword 0 of
        // every block, then codeword 1 of every block, and so on.
        for (int j = 0; j < d1; ++j)
            context.allCodeWords[blocks * j + b] = context.dataCodeWords[source + j];
        if (inSecond)
            context.allCodeWords[blocks * d1 + (b - first.ncRSBlock)] = context.dataCodeWords[source + d1];

        // GetRSCodeWord needs zeros after the block's data, so the work area is cleared for each
        // block.
        std::memset(context.rsWork, 0, sizeof context.rsWork);
        std::memcpy(context.rsWork, &context.dataCodeWords[source], std::size_t(d));
        GetRSCodeWord(context.rsWork, d, ecCount);
        for (int j = 0; j < ecCount; ++j)
            context.allCodeWords[dataCodeWords + blocks * j + b] = context.rsWork[j];
        source += d;
    }
}

}  // namespace

// The bit is flipped with XOR, not set, so the target must start at 0. EncodeData clears the
// output first for this reason.
void putBitToPos(unsigned int position, int bit, unsigned char* bits)
{
    if (bit == 0)
        return;
    const unsigned int index = position - 1;
    bits[index / 8] ^= static_cast<unsigned char>(0x80 >> (index % 8));
}

int EncodeData(QrContext& context, int level, int version, const char* source, int length, unsigned char* output)
{
    context.m_nLevel = level;
    context.m_nMaskingNo = -1;
    // The output is cleared before the argument checks, so every -1 return leaves it all zero.
    std::memset(output, 0, kOutputBytes);
    if (level < 0 || level > 3 || version < 0 || version > kMaxVersion || source == nullptr)
        return -1;
    length = sourceLength(source, length);
    if (length == 0)
        return -1;
    clearWorkingStorage(context);

    context.nEncodeVersion = GetEncodeVersion(context, version, source, length);
    // A requested version that is smaller than the data needs fails, and is not enlarged.
    if (context.nEncodeVersion == 0 || (version != 0 && context.nEncodeVersion > version))
        return -1;
    context.QR_m_nVersion = version != 0 ? version : context.nEncodeVersion;

    const QrVersionInfo& info = QR_VersionInfo[context.QR_m_nVersion];
    const int dataCodeWords = info.ncDataCodeWord[level];
    terminateAndPad(context, dataCodeWords);
    context.m_ncAllCodeWord = info.ncAllCodeWord;
    buildCodeWords(context, dataCodeWords);

    // For example, version 1 gives 21 modules per side and version 40 gives 177.
    context.m_nSymbolSize = 4 * context.QR_m_nVersion + 17;
    FormatModule(context, context.allCodeWords);

    const int n = context.m_nSymbolSize;
    // Each non-zero entry of the finished matrix at (x, y) sets output bit y × n + x. putBitToPos
    // counts positions from 1, hence the + 1.
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x)
            if (context.moduleMatrix[x][y])
                putBitToPos(unsigned(y * n + x + 1), 1, output);
    return n;
}

int EncodeData(int level, int version, const char* source, int length, unsigned char* output)
{
    // A fresh context on this call's own stack, so concurrent calls share no state.
    QrContext context;
    return EncodeData(context, level, version, source, length, output);
}

}  // namespace dj::qr
