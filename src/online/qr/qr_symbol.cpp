/*
 * Builds the module matrix of a symbol in the context, indexed [x][y] with x the column: function
 * patterns first, then the codeword bits in the remaining modules, then a data mask and the format
 * information, with the mask chosen by the lowest penalty when none is set. Module bytes carry
 * flags: kModuleFunction marks a reserved module and kModuleFunctionDark its colour,
 * kModuleDataBit holds a placed bit, and the masking step writes the data module's colour.
 * SetCodeWordPattern skips function modules, so SetFunctionModule must run before it. FormatModule
 * runs the whole sequence and ends by collapsing every module to 1 or 0, which drops the flags.
 */
#include "online/qr/qr_symbol.h"

#include "online/qr/qr_tables.h"

namespace dj::qr {

namespace {

constexpr unsigned char kLight = kModuleFunction;
constexpr unsigned char kDarkFunction = kModuleFunction | kModuleFunctionDark;

// The whole byte is overwritten, so any data or flags already in that module are lost.
void setFunction(QrContext& context, int x, int y, bool dark)
{
    context.moduleMatrix[x][y] = dark ? kDarkFunction : kLight;
}

bool isFunction(const QrContext& context, int x, int y) { return (context.moduleMatrix[x][y] & kModuleFunction) != 0; }

// A module is dark if either the function colour or the data colour flag is set.
bool isDark(const QrContext& context, int x, int y)
{
    return (context.moduleMatrix[x][y] & (kModuleFunctionDark | kModuleDark)) != 0;
}

// The remainder of value * 2^degree divided by the generator polynomial of that degree.
int bchRemainder(int value, int degree, int generator)
{
    // Division over GF(2): each set bit from bit 30 down to `degree` is cleared by XOR with the
    // generator aligned under it, leaving a remainder below 2^degree.
    int r = value << degree;
    for (int bit = 30; bit >= degree; --bit)
        if (r & (1 << bit))
            r ^= generator << (bit - degree);
    return r;
}

// The level as coded in the format information: L 01, M 00, Q 11, H 10.
constexpr int kLevelBits[4] = {1, 0, 3, 2};

// Called as maskCondition(no, y, x), so i is the row and j the column; true flips the module. Any
// `no` above 6 takes mask 7.
bool maskCondition(int no, int i, int j)
{
    switch (no) {
    case 0: return (i + j) % 2 == 0;
    case 1: return i % 2 == 0;
    case 2: return j % 3 == 0;
    case 3: return (i + j) % 3 == 0;
    case 4: return (i / 2 + j / 3) % 2 == 0;
    case 5: return (i * j) % 2 + (i * j) % 3 == 0;
    case 6: return ((i * j) % 2 + (i * j) % 3) % 2 == 0;
    default: return ((i * j) % 3 + (i + j) % 2) % 2 == 0;
    }
}

// One column (x fixed) or row (y fixed) of the matrix, read in its direction.
struct Line {
    // `first` is the line's first module, `step` the distance between successive modules, `n`
    // their count.
    const unsigned char* first;
    int step;
    int n;

    bool dark(int k) const { return (first[k * step] & (kModuleFunctionDark | kModuleDark)) != 0; }
    // Light, or outside the symbol.
    bool lightOrOutside(int k) const { return k < 0 || k >= n || !dark(k); }
};

Line column(const QrContext& context, int x) { return {&context.moduleMatrix[x][0], 1, context.m_nSymbolSize}; }

Line row(const QrContext& context, int y)
{
    // Consecutive x values are a whole inner array apart, hence the stride kMaxSymbolSize; a
    // column's modules are contiguous.
    return {&context.moduleMatrix[0][y], kMaxSymbolSize, context.m_nSymbolSize};
}

// Rule 1: runs of five or more modules of one colour.
int runPenalty(const Line& line)
{
    const int n = line.n;
    int penalty = 0;
    int j = 0;
    // A run starting at n - 4 or later cannot reach five modules. A run of 7 scores 3 + 2 = 5.
    while (j < n - 4) {
        int end = j + 1;
        while (end < n && line.dark(end) == line.dark(j))
            ++end;
        if (end - j >= 5)
            penalty += 3 + (end - j - 5);
        j = end;
    }
    return penalty;
}

// Rule 3: dark, light, dark, dark, dark, light, dark with a light border and four light modules on one side.
int finderLikePenalty(const Line& line)
{
    const int n = line.n;
    static constexpr bool kCore[7] = {true, false, true, true, true, false, true};
    int penalty = 0;
    for (int j = 0; j <= n - 7; ++j) {
        bool core = true;
        for (int k = 0; k < 7 && core; ++k)
            core = line.dark(j + k) == kCore[k];
        // The core needs a light or outside module on each side; four light modules on one side
        // then need three more beyond that one.
        if (!core || !line.lightOrOutside(j - 1) || !line.lightOrOutside(j + 7))
            continue;
        const bool before = line.lightOrOutside(j - 2) && line.lightOrOutside(j - 3) && line.lightOrOutside(j - 4);
        const bool after = line.lightOrOutside(j + 8) && line.lightOrOutside(j + 9) && line.lightOrOutside(j + 10);
        if (before || after)
            penalty += 40;
    }
    return penalty;
}

// Every 2x2 block of one colour adds 3, overlapping blocks separately: a 3x3 dark square holds
// four blocks, 12.
int blockPenalty(const QrContext& context, int n)
{
    int penalty = 0;
    for (int x = 0; x < n - 1; ++x)
        for (int y = 0; y < n - 1; ++y) {
            const bool dark = isDark(context, x, y);
            if (isDark(context, x + 1, y) == dark && isDark(context, x, y + 1) == dark &&
                isDark(context, x + 1, y + 1) == dark)
                penalty += 3;
        }
    return penalty;
}

int proportionPenalty(const QrContext& context, int n)
{
    int light = 0;
    for (int x = 0; x < n; ++x)
        for (int y = 0; y < n; ++y)
            light += isDark(context, x, y) ? 0 : 1;
    // Integer division truncates: n = 21 with 300 light modules gives 68 percent, a deviation of
    // 18 and a penalty of 30.
    const int percent = light * 100 / (n * n);
    const int deviation = percent > 50 ? percent - 50 : 50 - percent;
    return 10 * (deviation / 5);
}

}  // namespace

int FormatInformation(int level, int mask)
{
    // The level's two bits go above the three mask bits; level L (01) with mask 0 gives data 8.
    const int data = kLevelBits[level] << 3 | mask;
    // The 10-bit remainder is appended below the 5 data bits and the 15 bits are XORed with a
    // fixed pattern.
    return (data << 10 | bchRemainder(data, 10, 0x537)) ^ 0x5412;
}

// Version 7 gives 7 << 12 with its 12-bit remainder below.
int VersionInformation(int version) { return version << 12 | bchRemainder(version, 12, 0x1F25); }

void SetFinderPattern(QrContext& context, int x, int y)
{
    static constexpr unsigned char byPattern[7] = {0x7F, 0x41, 0x5D, 0x5D, 0x5D, 0x41, 0x7F};
    // Byte i is row i, with bit 6 - j giving column j.
    for (int i = 0; i < 7; ++i)
        for (int j = 0; j < 7; ++j)
            setFunction(context, x + j, y + i, (byPattern[i] & (1 << (6 - j))) != 0);
}

void SetAlignmentPattern(QrContext& context, int x, int y)
{
    static constexpr unsigned char byPattern[5] = {0x1F, 0x11, 0x15, 0x11, 0x1F};
    // SetFunctionModule requests some centres more than once and some that lie inside finder
    // patterns; the function-module test skips those.
    if (isFunction(context, x, y))
        return;
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 5; ++j)
            setFunction(context, x - 2 + j, y - 2 + i, (byPattern[i] & (1 << (4 - j))) != 0);
}

void SetVersionPattern(QrContext& context)
{
    if (context.QR_m_nVersion < 7)
        return;
    const int n = context.m_nSymbolSize;
    const int info = VersionInformation(context.QR_m_nVersion);
    for (int i = 0; i < 6; ++i)
        for (int j = 0; j < 3; ++j) {
            // Bit 3i + j goes to column n - 11 + j of row i at top right and to the transposed
            // position at bottom left.
            const bool dark = (info >> (3 * i + j)) & 1;
            setFunction(context, n - 11 + j, i, dark);
            setFunction(context, i, n - 11 + j, dark);
        }
}

void SetFunctionModule(QrContext& context)
{
    const int n = context.m_nSymbolSize;
    SetFinderPattern(context, 0, 0);
    SetFinderPattern(context, n - 7, 0);
    SetFinderPattern(context, 0, n - 7);

    // Light separators along the inner edges of the three finder patterns.
    for (int k = 0; k < 8; ++k) {
        setFunction(context, k, 7, false);
        setFunction(context, 7, k, false);
        setFunction(context, n - 8, k, false);
        setFunction(context, n - 8 + k, 7, false);
        setFunction(context, k, n - 8, false);
        setFunction(context, 7, n - 8 + k, false);
    }

    // The format information areas are reserved as light so data placement skips them;
    // SetFormatInfoPattern fills them later.
    for (int k = 0; k < 9; ++k) {
        setFunction(context, 8, k, false);
        setFunction(context, k, 8, false);
    }
    for (int k = 0; k < 8; ++k) {
        setFunction(context, 8, n - 8 + k, false);
        setFunction(context, n - 8 + k, 8, false);
    }

    SetVersionPattern(context);

    // An alignment pattern is requested at every pair of table coordinates and at each coordinate
    // paired with 6.
    const QrVersionInfo& info = QR_VersionInfo[context.QR_m_nVersion];
    for (int a = 0; a < info.ncAlignPoint; ++a) {
        const int p = info.nAlignPoint[a];
        SetAlignmentPattern(context, p, 6);
        SetAlignmentPattern(context, 6, p);
        for (int b = 0; b < info.ncAlignPoint; ++b)
            SetAlignmentPattern(context, p, info.nAlignPoint[b]);
    }

    // Timing patterns along row 6 and column 6, dark at even positions, drawn last so they
    // overwrite anything placed there earlier.
    for (int k = 8; k <= n - 9; ++k) {
        setFunction(context, k, 6, k % 2 == 0);
        setFunction(context, 6, k, k % 2 == 0);
    }
}

void SetCodeWordPattern(QrContext& context, const unsigned char* codeWords)
{
    const int n = context.m_nSymbolSize;
    // With x = n and both steps 1, the first pass of the loop ends at (n - 1, n - 1) with stepY
    // turned to -1; the next modules are (n - 2, n - 1), (n - 1, n - 2), zigzagging up a
    // two-column strip.
    int x = n;
    int y = n - 1;
    int stepX = 1;
    int stepY = 1;
    for (int i = 0; i < context.m_ncAllCodeWord; ++i) {
        for (int bit = 7; bit >= 0; --bit) {
            do {
                x += stepX;
                stepX = -stepX;
                if (stepX < 0) {
                    y += stepY;
                    if (y < 0 || y == n) {
                        y = y < 0 ? 0 : n - 1;
                        stepY = -stepY;
                        x -= 2;
                        // Column 6 holds the vertical timing pattern, so strips left of it start
                        // one column further left.
                        if (x == 6)
                            x = 5;
                    }
                }
            } while (isFunction(context, x, y));
            // Storing only the data bit clears every other flag of the module.
            context.moduleMatrix[x][y] = (codeWords[i] >> bit) & 1 ? kModuleDataBit : 0;
        }
    }
}

void SetMaskingPattern(QrContext& context, int no)
{
    const int n = context.m_nSymbolSize;
    for (int x = 0; x < n; ++x)
        for (int y = 0; y < n; ++y) {
            unsigned char& module = context.moduleMatrix[x][y];
            if (module & kModuleFunction)
                continue;
            const bool data = (module & kModuleDataBit) != 0;
            // The module is dark when its data bit and the mask condition differ.
            module = static_cast<unsigned char>((module & ~kModuleDark) | (data != maskCondition(no, y, x) ? 1 : 0));
        }
}

void SetFormatInfoPattern(QrContext& context, int no)
{
    const int n = context.m_nSymbolSize;
    const int info = FormatInformation(context.m_nLevel, no);
    // First copy: bits 0 to 8 down column 8 near the top-left finder (row 6 skipped), bits 9 to 14
    // along row 8 from column 5 to 0. Second copy: bits 0 to 7 along row 8 from column n - 1
    // leftwards, bits 8 to 14 down column 8 from row n - 7.
    for (int k = 0; k < 15; ++k) {
        const bool dark = (info >> k) & 1;
        if (k < 6)
            setFunction(context, 8, k, dark);
        else if (k == 6)
            setFunction(context, 8, 7, dark);
        else if (k == 7)
            setFunction(context, 8, 8, dark);
        else if (k == 8)
            setFunction(context, 7, 8, dark);
        else
            setFunction(context, 14 - k, 8, dark);

        if (k < 8)
            setFunction(context, n - 1 - k, 8, dark);
        else
            setFunction(context, 8, n - 15 + k, dark);
    }
    // The module at (8, n - 8) is always dark.
    setFunction(context, 8, n - 8, true);
}

int CountPenalty(const QrContext& context)
{
    const int n = context.m_nSymbolSize;
    int penalty = 0;
    for (int line = 0; line < n; ++line)
        penalty += runPenalty(column(context, line));
    for (int line = 0; line < n; ++line)
        penalty += runPenalty(row(context, line));
    penalty += blockPenalty(context, n);
    for (int line = 0; line < n; ++line)
        penalty += finderLikePenalty(column(context, line));
    for (int line = 0; line < n; ++line)
        penalty += finderLikePenalty(row(context, line));
    return penalty + proportionPenalty(context, n);
}

void FormatModule(QrContext& context, const unsigned char* codeWords)
{
    SetFunctionModule(context);
    SetCodeWordPattern(context, codeWords);

    // -1 asks for automatic choice; each candidate is scored with its own format information
    // drawn, because those modules count in the penalty.
    if (context.m_nMaskingNo == -1) {
        int best = 0;
        int lowest = 0;
        for (int no = 0; no < 8; ++no) {
            SetMaskingPattern(context, no);
            SetFormatInfoPattern(context, no);
            const int penalty = CountPenalty(context);
            // Only a strictly lower penalty replaces the best, so ties keep the lower mask number.
            if (no == 0 || penalty < lowest) {
                best = no;
                lowest = penalty;
            }
        }
        context.m_nMaskingNo = best;
    }
    // The loop leaves mask 7 drawn, so the chosen mask and its format information are drawn again.
    SetMaskingPattern(context, context.m_nMaskingNo);
    SetFormatInfoPattern(context, context.m_nMaskingNo);

    const int n = context.m_nSymbolSize;
    // Collapses each module to 1 (dark) or 0 (light), dropping the flags used above.
    for (int x = 0; x < n; ++x)
        for (int y = 0; y < n; ++y)
            context.moduleMatrix[x][y] = isDark(context, x, y) ? 1 : 0;
}

}  // namespace dj::qr
