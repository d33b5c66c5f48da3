#pragma once
// From input bytes to the data bit stream: the segmentation into mode runs,
// the bit stream of the segments and the choice of the smallest version that
// holds it.

#include "online/qr/qr_context.h"

namespace dj::qr {

// The version group of a version: 0 for 1 to 9, 1 for 10 to 26, 2 for 27 to 40.
int VersionGroup(int version);

// Bits of one segment of `length` input bytes in `mode` within a version group.
int GetBitLength(unsigned char mode, int length, int group);

// Writes the `n` low bits of `value` (n at most 16), most significant first, at
// bit `index` of `buffer`; the new index, or -1 when index is -1 or the bits
// would pass the 23,648-bit data capacity.
int SetBitStream(int index, unsigned short value, int n, unsigned char* buffer);

// Splits the input into the context's segment table with the count field
// lengths of `group` and writes the bit stream into its data codewords
// (without terminator). False when the stream does not fit 23,648 bits or the
// input needs more segments than the table holds.
bool EncodeSourceData(QrContext& context, const char* source, int length, int group);

// The smallest version at the context's level that holds the input, searched
// from the version group of `version` (0: automatic, from group 0) upwards;
// 0 when none does. The context keeps the segmentation and bit stream of the
// group that fitted.
int GetEncodeVersion(QrContext& context, int version, const char* source, int length);

}  // namespace dj::qr
