/*
 * Turns input bytes into the QR data bit stream. The bytes are first split into maximal runs of
 * one character class in the context's segment table; neighbouring segments are then merged
 * wherever one segment costs fewer bits; finally each segment's mode indicator, count field and
 * data bits are written into the context's data codewords. Segments wraps the context's segment
 * arrays and m_ncDataBlock, so both merge phases share one table and one cost function for the
 * chosen version group. GetEncodeVersion reruns the whole encoding per group, because count field
 * widths, and with them the costs and the best segmentation, change with the group.
 */
#include "online/qr/qr_segments.h"

#include "online/qr/qr_characters.h"
#include "online/qr/qr_tables.h"

#include <cstring>

namespace dj::qr {

namespace {

constexpr int kModeIndicatorBits = 4;
// The four-bit indicator written before each segment, looked up by the segment's mode value.
constexpr unsigned short kModeIndicator[4] = {0x1, 0x2, 0x4, 0x8};

// Any mode other than the three named ones gets the kanji count field width.
int countFieldBits(unsigned char mode, int group)
{
    switch (mode) {
    case QR_MODE_NUMERAL: return nIndicatorLenNumeral[group];
    case QR_MODE_ALPHABET: return nIndicatorLenAlphabet[group];
    case QR_MODE_8BIT: return nIndicatorLen8Bit[group];
    default: return nIndicatorLenKanji[group];
    }
}

// The segment table of one segmentation, with the cost of its segments in one group.
struct Segments {
    QrContext& context;
    int group;

    int count() const { return context.m_ncDataBlock; }
    unsigned char& mode(int b) { return context.segmentModes[b]; }
    int& length(int b) { return context.segmentLengths[b]; }
    int cost(int b) const { return GetBitLength(context.segmentModes[b], context.segmentLengths[b], group); }
    int cost(unsigned char m, int n) const { return GetBitLength(m, n, group); }
    // The bounds test makes a neighbour before 0 or past the last segment count as a mismatch, so
    // callers may probe b - 1 and b + 2 without checking first.
    bool is(int b, unsigned char m) const { return b >= 0 && b < count() && context.segmentModes[b] == m; }

    // Segment `into` takes over the length of segment `from` (its neighbour), which is removed.
    void join(int into, int from)
    {
        context.segmentLengths[into] += context.segmentLengths[from];
        remove(from);
    }

    void remove(int b)
    {
        // Modes are single bytes, so `later` is their byte count; lengths need sizeof(int) per
        // entry. When b is the last segment both moves copy nothing.
        const int later = count() - b - 1;
        std::memmove(&context.segmentModes[b], &context.segmentModes[b + 1], std::size_t(later));
        std::memmove(&context.segmentLengths[b], &context.segmentLengths[b + 1], std::size_t(later) * sizeof(int));
        --context.m_ncDataBlock;
        // Zeroing the freed slot keeps every entry past the count at zero.
        context.segmentModes[count()] = 0;
        context.segmentLengths[count()] = 0;
    }
};

// A kanji pair is tested first and needs a second byte; otherwise the classes are tried in the
// order numeral, alphanumeric, 8-bit.
unsigned char byteClass(const unsigned char* bytes, int i, int length)
{
    if (i + 1 < length && IsKanjiData(bytes[i], bytes[i + 1]))
        return QR_MODE_KANJI;
    if (IsNumeralData(bytes[i]))
        return QR_MODE_NUMERAL;
    if (IsAlphabetData(bytes[i]))
        return QR_MODE_ALPHABET;
    return QR_MODE_8BIT;
}

// Phase 1: maximal runs of one character class. False when the table is full.
bool splitIntoRuns(Segments& s, const unsigned char* bytes, int length)
{
    // Lengths count input bytes, so a kanji character adds 2 and its second byte is skipped. For
    // "12AB" the table becomes numeral 2, alphanumeric 2.
    for (int i = 0; i < length; ++i) {
        const unsigned char mode = byteClass(bytes, i, length);
        if (s.count() == 0 || s.mode(s.count() - 1) != mode) {
            if (s.count() == kMaxSegments)
                return false;
            // The new slot's length is still zero from EncodeSourceData's memset, which the +=
            // below relies on.
            s.mode(s.count()) = mode;
            ++s.context.m_ncDataBlock;
        }
        if (mode == QR_MODE_KANJI) {
            s.length(s.count() - 1) += 2;
            ++i;
        } else {
            s.length(s.count() - 1) += 1;
        }
    }
    return true;
}

// Phase 2, one step at position b (a numeric and an alphanumeric segment
// side by side); true when the table changed.
bool joinNumeralAndAlphabet(Segments& s, int b)
{
    // In group 0, numeral "12" costs 4+10+7 = 21 and alphanumeric "AB" 4+9+11 = 24; together 45,
    // while "12AB" as one alphanumeric segment costs 4+9+22 = 35, so they are merged.
    const int joint = s.length(b) + s.length(b + 1);
    const int alphabet = s.cost(QR_MODE_ALPHABET, joint);
    if (s.cost(b) + s.cost(b + 1) <= alphabet)
        return false;

    // `front` is the cost of folding segment b into a preceding 8-bit segment; 0 means that choice
    // is unavailable or dearer than the alphanumeric merge with b - 1 left alone.
    int front = 0;
    if (s.is(b - 1, QR_MODE_8BIT)) {
        front = s.cost(QR_MODE_8BIT, s.length(b - 1) + s.length(b)) + s.cost(b + 1);
        if (front > alphabet + s.cost(QR_MODE_8BIT, s.length(b - 1)))
            front = 0;
    }
    int behind = 0;
    if (s.is(b + 2, QR_MODE_8BIT)) {
        behind = s.cost(b) + s.cost(QR_MODE_8BIT, s.length(b + 1) + s.length(b + 2));
        if (behind > alphabet + s.cost(QR_MODE_8BIT, s.length(b + 2)))
            behind = 0;
    }

    // The cheaper 8-bit absorption wins; on equal costs the one behind is taken.
    if (front != 0 && (behind == 0 || front < behind)) {
        s.join(b - 1, b);
    } else if (behind != 0) {
        s.mode(b + 1) = QR_MODE_8BIT;
        s.join(b + 1, b + 2);
    } else {
        // b + 2 is absorbed first so that indices b and b + 1 still refer to the pair when it is
        // merged.
        if (s.is(b + 2, QR_MODE_ALPHABET))
            s.join(b + 1, b + 2);
        s.mode(b) = QR_MODE_ALPHABET;
        s.join(b, b + 1);
        if (s.is(b - 1, QR_MODE_ALPHABET))
            s.join(b - 1, b);
    }
    return true;
}

void joinNumeralsAndAlphabets(Segments& s)
{
    // b advances only when nothing changed, so after a merge the same position is retried against
    // its new neighbour.
    int b = 0;
    while (b < s.count() - 1) {
        const bool pair = (s.mode(b) == QR_MODE_NUMERAL && s.mode(b + 1) == QR_MODE_ALPHABET) ||
                          (s.mode(b) == QR_MODE_ALPHABET && s.mode(b + 1) == QR_MODE_NUMERAL);
        if (!pair || !joinNumeralAndAlphabet(s, b))
            ++b;
    }
}

// Phase 3: two neighbours that cost less as one 8-bit segment (counting the
// header saved by joining an 8-bit neighbour on either side) become one.
void joinShortRunsInto8Bit(Segments& s)
{
    // A mode indicator plus an 8-bit count field; this is saved for each adjoining 8-bit segment
    // the pair would merge into.
    const int header = 4 + nIndicatorLen8Bit[s.group];
    int b = 0;
    while (b < s.count() - 1) {
        int eightBit = s.cost(QR_MODE_8BIT, s.length(b) + s.length(b + 1));
        if (s.is(b - 1, QR_MODE_8BIT))
            eightBit -= header;
        if (s.is(b + 2, QR_MODE_8BIT))
            eightBit -= header;
        // Group 0, 8-bit "a", numeral "1", 8-bit "b": at b = 0 the pair costs 20+18 = 38 against
        // 28 - 12 = 16, so "a1b" becomes one 8-bit segment of 36 bits instead of 58.
        if (s.cost(b) + s.cost(b + 1) <= eightBit) {
            ++b;
            continue;
        }
        if (b >= 1 && s.is(b - 1, QR_MODE_8BIT)) {
            s.join(b - 1, b);
            --b;
        }
        if (s.is(b + 2, QR_MODE_8BIT))
            s.join(b + 1, b + 2);
        s.mode(b) = QR_MODE_8BIT;
        s.join(b, b + 1);
        // Stepping back lets the previous pair be weighed again against the merged segment.
        if (b >= 1)
            --b;
    }
}

// The data bits of one segment; the new bit index or -1.
int writeSegmentData(unsigned char mode, const unsigned char* bytes, int n, int bit, unsigned char* buffer)
{
    // A -1 bit index passes through every SetBitStream call, so a failure anywhere ends as -1.
    switch (mode) {
    case QR_MODE_NUMERAL:
        // Digits go in threes as 10-bit values, with a tail of two in 7 bits or one in 4: "12345"
        // gives 123 in 10 bits, then 45 in 7.
        for (int i = 0; i < n; i += 3) {
            const int digits = n - i < 3 ? n - i : 3;
            unsigned short value = 0;
            for (int k = 0; k < digits; ++k)
                value = static_cast<unsigned short>(value * 10 + (bytes[i + k] - '0'));
            bit = SetBitStream(bit, value, digits == 3 ? 10 : digits == 2 ? 7 : 4, buffer);
        }
        return bit;
    case QR_MODE_ALPHABET:
        // Pairs are coded as first * 45 + second in 11 bits; an odd last character takes 6 bits.
        for (int i = 0; i < n; i += 2) {
            if (n - i >= 2)
                bit = SetBitStream(
                    bit, static_cast<unsigned short>(AlphabetToBinary(bytes[i]) * 45 + AlphabetToBinary(bytes[i + 1])),
                    11, buffer);
            else
                bit = SetBitStream(bit, AlphabetToBinary(bytes[i]), 6, buffer);
        }
        return bit;
    case QR_MODE_8BIT:
        for (int i = 0; i < n; ++i)
            bit = SetBitStream(bit, bytes[i], 8, buffer);
        return bit;
    default:
        for (int i = 0; i + 1 < n; i += 2)
            bit =
                SetBitStream(bit, KanjiToBinaly(static_cast<unsigned short>(bytes[i] << 8 | bytes[i + 1])), 13, buffer);
        return bit;
    }
}

}  // namespace

int VersionGroup(int version) { return version >= 27 ? 2 : version >= 10 ? 1 : 0; }

int GetBitLength(unsigned char mode, int length, int group)
{
    const int header = kModeIndicatorBits + countFieldBits(mode, group);
    switch (mode) {
    // Five digits in group 0: 4 + 10 + 10 + 7 = 31 bits.
    case QR_MODE_NUMERAL: return header + 10 * (length / 3) + (length % 3 == 1 ? 4 : length % 3 == 2 ? 7 : 0);
    case QR_MODE_ALPHABET: return header + 11 * (length / 2) + 6 * (length % 2);
    case QR_MODE_8BIT: return header + 8 * length;
    // `length` counts bytes, so each two-byte kanji character takes 13 bits.
    default: return header + 13 * (length / 2);
    }
}

// Bits are only ORed in, so the buffer must start zeroed. Index 3, value 5, n 3 sets bits 3 and 5,
// ORing 0x10 and 0x04 into byte 0.
int SetBitStream(int index, unsigned short value, int n, unsigned char* buffer)
{
    if (index == -1 || index + n > kMaxDataBits)
        return -1;
    for (int k = 0; k < n; ++k) {
        if (value & (1u << (n - 1 - k))) {
            const int bit = index + k;
            buffer[bit / 8] |= static_cast<unsigned char>(0x80 >> (bit % 8));
        }
    }
    return index + n;
}

bool EncodeSourceData(QrContext& context, const char* source, int length, int group)
{
    // The segment lengths grow by += and SetBitStream only ORs, so every table and buffer is reset
    // before each encoding.
    std::memset(context.segmentLengths, 0, sizeof context.segmentLengths);
    std::memset(context.segmentModes, 0, sizeof context.segmentModes);
    context.m_ncDataBlock = 0;
    context.m_ncDataCodeWordBit = 0;
    std::memset(context.dataCodeWords, 0, sizeof context.dataCodeWords);

    const auto* bytes = reinterpret_cast<const unsigned char*>(source);
    Segments segments{context, group};
    if (!splitIntoRuns(segments, bytes, length)) {
        context.m_ncDataCodeWordBit = -1;
        return false;
    }
    joinNumeralsAndAlphabets(segments);
    joinShortRunsInto8Bit(segments);

    int bit = 0;
    for (int b = 0; b < context.m_ncDataBlock && bit != -1; ++b) {
        const unsigned char mode = context.segmentModes[b];
        const int n = context.segmentLengths[b];
        // The count field holds characters, so a kanji segment of n bytes counts n / 2.
        const int count = mode == QR_MODE_KANJI ? n / 2 : n;
        bit = SetBitStream(bit, kModeIndicator[mode], kModeIndicatorBits, context.dataCodeWords);
        bit = SetBitStream(bit, static_cast<unsigned short>(count), countFieldBits(mode, group), context.dataCodeWords);
        bit = writeSegmentData(mode, bytes, n, bit, context.dataCodeWords);
        // Segments cover the input in order, so the input advances by each segment's byte length.
        bytes += n;
    }
    context.m_ncDataCodeWordBit = bit;
    return bit != -1;
}

int GetEncodeVersion(QrContext& context, int version, const char* source, int length)
{
    constexpr int kFirstVersion[kVersionGroups] = {1, 10, 27};
    constexpr int kLastVersion[kVersionGroups] = {9, 26, 40};
    // A group whose stream does not fit is skipped for the next one; the search starts at the
    // group's first version, not at `version` itself.
    for (int group = VersionGroup(version); group < kVersionGroups; ++group) {
        if (!EncodeSourceData(context, source, length, group))
            continue;
        // Rounds bits up to whole codewords: 100 bits need 13.
        const int needed = (context.m_ncDataCodeWordBit + 7) / 8;
        for (int v = kFirstVersion[group]; v <= kLastVersion[group]; ++v)
            if (QR_VersionInfo[v].ncDataCodeWord[context.m_nLevel] >= needed)
                return v;
    }
    return 0;
}

}  // namespace dj::qr
