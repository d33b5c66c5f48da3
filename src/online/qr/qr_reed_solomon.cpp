/*
 * Computes the error-correction codewords of one block by long division in GF(256), using the
 * exponent and logarithm tables.
 */
#include "online/qr/qr_reed_solomon.h"

#include "online/qr/qr_tables.h"

#include <cstring>

namespace dj::qr {

void GetRSCodeWord(unsigned char* work, int dataCount, int ecCount)
{
    const unsigned char* generator = byRSExp[std::size_t(ecCount)];
    const int last = dataCount + ecCount - 2;  // the highest index that moves down
    for (int step = 0; step < dataCount; ++step) {
        // A zero leading term only shifts. A non-zero one adds its logarithm to the generator's
        // exponents mod 255, which multiplies the generator in GF(256), and XORs the product in.
        if (work[0] != 0) {
            const int factor = byIntToExp[work[0]];
            for (int j = 0; j < ecCount; ++j)
                work[j] =
                    static_cast<unsigned char>(work[j + 1] ^ byExpToInt[std::size_t((generator[j] + factor) % 255)]);
            if (last >= ecCount)
                std::memmove(&work[ecCount], &work[ecCount + 1], std::size_t(last - ecCount + 1));
        } else {
            std::memmove(&work[0], &work[1], std::size_t(last + 1));
        }
    }
}

}  // namespace dj::qr
