#pragma once
// The module matrix of a symbol: function patterns, data placement, data
// masks, format and version information, the mask penalty and the mask
// choice. Each function works on the context's module matrix at its symbol
// size, version and level.

#include "online/qr/qr_context.h"

namespace dj::qr {

// Finder patterns, separators, reserved format areas, version information,
// alignment patterns and timing patterns.
void SetFunctionModule(QrContext& context);
// A finder pattern with its top-left module at (x, y).
void SetFinderPattern(QrContext& context, int x, int y);
// An alignment pattern centred on (x, y), unless that module is already a function module.
void SetAlignmentPattern(QrContext& context, int x, int y);
// The two version information blocks (versions 7 and up).
void SetVersionPattern(QrContext& context);
// Places the context's m_ncAllCodeWord codewords on the data modules.
void SetCodeWordPattern(QrContext& context, const unsigned char* codeWords);
// Sets every data module's dark bit from its data bit and mask `no` (0 to 7).
void SetMaskingPattern(QrContext& context, int no);
// Both copies of the format information for the context's level and mask `no`, and the dark module.
void SetFormatInfoPattern(QrContext& context, int no);
// The penalty score of the whole symbol (function patterns included).
int CountPenalty(const QrContext& context);
// Draws the symbol of `codeWords`, chooses the mask with the lowest penalty
// (the lower number on a tie) and leaves every module 1 (dark) or 0 (light).
void FormatModule(QrContext& context, const unsigned char* codeWords);

// 15 bits of format information: level and mask with their BCH code, masked.
int FormatInformation(int level, int mask);
// 18 bits of version information: the version with its BCH code.
int VersionInformation(int version);

}  // namespace dj::qr
