#pragma once
// The QR Code encoder (Model 2, versions 1 to 40, error-correction levels L,
// M, Q and H): a byte string in, the symbol's modules out as a packed bit
// array. Mode segments (numeric, alphanumeric, 8-bit byte, kanji) are chosen
// by the encoder; no ECI, FNC1, structured append or Micro QR.

#include "online/qr/qr_context.h"

namespace dj::qr {

// Encodes `length` bytes of `source` (length <= 0: the bytes before the first
// zero byte) at `level` (0 L, 1 M, 2 Q, 3 H) in `version` (0: the smallest
// that holds the data, else 1 to 40; a larger one than needed is kept and
// padded). `output` (kOutputBytes = 3917 bytes) receives the module matrix:
// module (x, y) of a symbol of size N is bit y * N + x, most significant bit
// of each byte first, set when dark; every bit from N * N on is 0.
// Returns N (21 to 177), or -1 with the output all zero when the input is
// empty, does not fit the version or any version, or level or version are
// outside their ranges.
int EncodeData(int level, int version, const char* source, int length, unsigned char* output);

// The same encode in a given context, which afterwards holds the state,
// segments and codewords of the symbol (for tests).
int EncodeData(QrContext& context, int level, int version, const char* source, int length, unsigned char* output);

// For a non-zero bit, flips the bit at `position` (counted from 1) of `bits`,
// most significant bit of each byte first.
void putBitToPos(unsigned int position, int bit, unsigned char* bits);

}  // namespace dj::qr
