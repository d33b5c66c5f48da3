#pragma once
// The state and working storage of one QR Code encode. `EncodeData` keeps one
// context on its own stack for each call (about 53 KB, no heap), so encodes
// may run in parallel. Tests read and set its members.

namespace dj::qr {

inline constexpr int kMaxSymbolSize = 177;                                      // version 40
inline constexpr int kOutputBytes = (kMaxSymbolSize * kMaxSymbolSize + 7) / 8;  // 3917
inline constexpr int kMaxAllCodeWords = 3706;                                   // version 40
inline constexpr int kMaxDataCodeWords = 2956;                                  // version 40, level L
inline constexpr int kMaxDataBits = kMaxDataCodeWords * 8;                      // 23,648
inline constexpr int kMaxSegments = 2956;
inline constexpr int kRSWorkSize = 153;  // the largest block of any version and level

// Segment modes.
enum QrMode : unsigned char { QR_MODE_NUMERAL = 0, QR_MODE_ALPHABET = 1, QR_MODE_8BIT = 2, QR_MODE_KANJI = 3 };

// Module matrix values while a symbol is built, indexed [x][y].
inline constexpr unsigned char kModuleFunction = 0x20;
inline constexpr unsigned char kModuleFunctionDark = 0x10;
inline constexpr unsigned char kModuleDataBit = 0x02;
inline constexpr unsigned char kModuleDark = 0x01;

using ModuleMatrix = unsigned char[kMaxSymbolSize][kMaxSymbolSize];

struct QrContext {
    int m_nLevel = 0;             // 0 L, 1 M, 2 Q, 3 H
    int QR_m_nVersion = 0;        // version of the symbol being built
    int m_nMaskingNo = -1;        // -1: choose; then 0 to 7
    int m_ncDataCodeWordBit = 0;  // bits written to the data codewords; -1 after an overflow
    int m_ncAllCodeWord = 0;      // total codewords of the version
    int nEncodeVersion = 0;       // smallest fitting version
    int m_ncDataBlock = 0;        // segments in use
    int m_nSymbolSize = 0;        // modules per side

    ModuleMatrix moduleMatrix{};
    unsigned char allCodeWords[kMaxAllCodeWords]{};    // interleaved data and error correction
    unsigned char dataCodeWords[kMaxDataCodeWords]{};  // the data bit stream with terminator and padding
    unsigned char segmentModes[kMaxSegments]{};
    int segmentLengths[kMaxSegments]{};  // in input bytes (a kanji character counts 2)
    unsigned char rsWork[kRSWorkSize]{};
};

}  // namespace dj::qr
