#pragma once
// Reed-Solomon error correction of one block.

namespace dj::qr {

// `work` holds the block's `dataCount` data codewords followed by zeros (at
// least dataCount + ecCount bytes). Afterwards work[0 .. ecCount - 1] are the
// ecCount error-correction codewords: the remainder of the data polynomial
// times x^ecCount divided by the generator polynomial of that degree.
void GetRSCodeWord(unsigned char* work, int dataCount, int ecCount);

}  // namespace dj::qr
