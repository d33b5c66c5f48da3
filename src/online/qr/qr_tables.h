#pragma once
// The constant tables of the QR Code symbology (Model 2, versions 1 to 40):
// capacities, error-correction block structure and alignment pattern
// positions per version, the GF(256) arithmetic tables and the Reed-Solomon
// generator polynomials, and the lengths of the character count fields.

#include <array>
#include <cstddef>

namespace dj::qr {

// Version groups: the count field lengths change at versions 10 and 27.
inline constexpr int kVersionGroups = 3;
inline constexpr int kMaxVersion = 40;

// One block group of a version and level: its number of blocks, and the
// codewords and data codewords of each block.
struct QrBlockGroup {
    int ncRSBlock;
    int ncAllCodeWord;
    int ncDataCodeWord;
};

// One version: 37 ints, levels indexed 0 L, 1 M, 2 Q, 3 H.
struct QrVersionInfo {
    int nVersionNo;
    int ncAllCodeWord;
    int ncDataCodeWord[4];
    int ncAlignPoint;    // alignment coordinates other than 6
    int nAlignPoint[6];  // ascending; unused slots hold 0
    QrBlockGroup RS_BlockInfo1[4];
    QrBlockGroup RS_BlockInfo2[4];  // none (0 blocks) where one block size serves
};

// Entry 0 is all zero; entry v describes version v.
extern const QrVersionInfo QR_VersionInfo[kMaxVersion + 1];

// Count field lengths per version group (1 to 9, 10 to 26, 27 to 40).
inline constexpr int nIndicatorLenNumeral[kVersionGroups] = {10, 12, 14};
inline constexpr int nIndicatorLenAlphabet[kVersionGroups] = {9, 11, 13};
inline constexpr int nIndicatorLen8Bit[kVersionGroups] = {8, 16, 16};
inline constexpr int nIndicatorLenKanji[kVersionGroups] = {8, 10, 12};

namespace detail {

// GF(256) with the field polynomial x^8 + x^4 + x^3 + x^2 + 1 and primitive
// element 2.
inline constexpr int kFieldPolynomial = 0x11D;

constexpr std::array<unsigned char, 256> makeExpToInt()
{
    std::array<unsigned char, 256> table{};
    int value = 1;
    for (int i = 0; i < 255; ++i) {
        table[std::size_t(i)] = static_cast<unsigned char>(value);
        value <<= 1;
        if (value & 0x100)
            value ^= kFieldPolynomial;
    }
    table[255] = 1;
    return table;
}

constexpr std::array<unsigned char, 256> makeIntToExp()
{
    const std::array<unsigned char, 256> exp = makeExpToInt();
    std::array<unsigned char, 256> table{};
    for (int i = 0; i < 255; ++i)
        table[exp[std::size_t(i)]] = static_cast<unsigned char>(i);
    table[0] = 0;
    return table;
}

}  // namespace detail

// byExpToInt[i] = 2^i (byExpToInt[255] = 1); byIntToExp[v] = log2 v (byIntToExp[0] unused).
inline constexpr std::array<unsigned char, 256> byExpToInt = detail::makeExpToInt();
inline constexpr std::array<unsigned char, 256> byIntToExp = detail::makeIntToExp();

namespace detail {

// The generator polynomial (x - 2^0)(x - 2^1)...(x - 2^(n-1)) as the
// logarithms of its n coefficients below the leading one, from the x^(n-1)
// coefficient down to the constant.
template <int N>
constexpr std::array<unsigned char, N> makeGeneratorLogs()
{
    // coefficient[k] is the coefficient of x^k; the product starts as 1.
    std::array<int, N + 1> coefficient{};
    coefficient[0] = 1;
    for (int root = 0; root < N; ++root) {
        const int factor = byExpToInt[std::size_t(root)];
        // multiply by (x + 2^root): shift up, then add factor times the old polynomial
        for (int k = root + 1; k >= 0; --k) {
            const int shifted = k > 0 ? coefficient[std::size_t(k - 1)] : 0;
            const int old = coefficient[std::size_t(k)];
            const int scaled =
                old == 0
                    ? 0
                    : byExpToInt[std::size_t((byIntToExp[std::size_t(old)] + byIntToExp[std::size_t(factor)]) % 255)];
            coefficient[std::size_t(k)] = shifted ^ scaled;
        }
    }
    std::array<unsigned char, N> logs{};
    for (int k = 0; k < N; ++k)
        logs[std::size_t(k)] = byIntToExp[std::size_t(coefficient[std::size_t(N - 1 - k)])];
    return logs;
}

}  // namespace detail

inline constexpr auto byRSExp7 = detail::makeGeneratorLogs<7>();
inline constexpr auto byRSExp10 = detail::makeGeneratorLogs<10>();
inline constexpr auto byRSExp13 = detail::makeGeneratorLogs<13>();
inline constexpr auto byRSExp15 = detail::makeGeneratorLogs<15>();
inline constexpr auto byRSExp16 = detail::makeGeneratorLogs<16>();
inline constexpr auto byRSExp17 = detail::makeGeneratorLogs<17>();
inline constexpr auto byRSExp18 = detail::makeGeneratorLogs<18>();
inline constexpr auto byRSExp20 = detail::makeGeneratorLogs<20>();
inline constexpr auto byRSExp22 = detail::makeGeneratorLogs<22>();
inline constexpr auto byRSExp24 = detail::makeGeneratorLogs<24>();
inline constexpr auto byRSExp26 = detail::makeGeneratorLogs<26>();
inline constexpr auto byRSExp28 = detail::makeGeneratorLogs<28>();
inline constexpr auto byRSExp30 = detail::makeGeneratorLogs<30>();
inline constexpr auto byRSExp32 = detail::makeGeneratorLogs<32>();
inline constexpr auto byRSExp34 = detail::makeGeneratorLogs<34>();
inline constexpr auto byRSExp36 = detail::makeGeneratorLogs<36>();
inline constexpr auto byRSExp38 = detail::makeGeneratorLogs<38>();
inline constexpr auto byRSExp40 = detail::makeGeneratorLogs<40>();
inline constexpr auto byRSExp42 = detail::makeGeneratorLogs<42>();
inline constexpr auto byRSExp44 = detail::makeGeneratorLogs<44>();
inline constexpr auto byRSExp46 = detail::makeGeneratorLogs<46>();
inline constexpr auto byRSExp48 = detail::makeGeneratorLogs<48>();
inline constexpr auto byRSExp50 = detail::makeGeneratorLogs<50>();
inline constexpr auto byRSExp52 = detail::makeGeneratorLogs<52>();
inline constexpr auto byRSExp54 = detail::makeGeneratorLogs<54>();
inline constexpr auto byRSExp56 = detail::makeGeneratorLogs<56>();
inline constexpr auto byRSExp58 = detail::makeGeneratorLogs<58>();
inline constexpr auto byRSExp60 = detail::makeGeneratorLogs<60>();
inline constexpr auto byRSExp62 = detail::makeGeneratorLogs<62>();
inline constexpr auto byRSExp64 = detail::makeGeneratorLogs<64>();
inline constexpr auto byRSExp66 = detail::makeGeneratorLogs<66>();
inline constexpr auto byRSExp68 = detail::makeGeneratorLogs<68>();

// The generator polynomial for n error-correction codewords, or null where
// no version and level uses n.
inline constexpr int kMaxRSCodeWords = 68;
extern const std::array<const unsigned char*, kMaxRSCodeWords + 1> byRSExp;

}  // namespace dj::qr
