/*
 * Maps key indices to fixed six-character names, with a bounded copy into callers' buffers.
 */
#include "dsp/key/key_names.h"

#include <cstring>

namespace dspKeyScan {
namespace {

constexpr const char* kNames[kNumKeys] = {
    "A  Maj", "A# Maj", "B  Maj", "C  Maj", "C# Maj", "D  Maj", "D# Maj", "E  Maj",
    "F  Maj", "F# Maj", "G  Maj", "G# Maj", "a  min", "a# min", "b  min", "c  min",
    "c# min", "d  min", "d# min", "e  min", "f  min", "f# min", "g  min", "g# min",
};

} // namespace

const char* GetKeyName(int keyIndex)
{
    return keyIndex >= 0 && keyIndex < kNumKeys ? kNames[keyIndex] : "-";
}

void CopyKeyName(char* dst, int size, int keyIndex)
{
    if (!dst || size < 1) {
        return;
    }
    // At most size - 1 characters are copied and the last byte is always set, so size 1 gives an
    // empty string.
    std::strncpy(dst, GetKeyName(keyIndex), static_cast<size_t>(size - 1));
    dst[size - 1] = '\0';
}

} // namespace dspKeyScan
