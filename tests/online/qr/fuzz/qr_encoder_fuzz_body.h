#pragma once
// One fuzz input for the QR encoder, shared by the libFuzzer target and the
// corpus replay test. The first byte chooses the level (-1 to 4), the second
// the requested version (-1 to 41), the third whether the length is given or
// counted to the first zero byte; the rest (at most 5000 bytes) is the text.
// Whatever the bytes, the encoder keeps its promises: -1 with an all-zero
// output, or the size 4v + 17 of a version v that holds the data at the
// level (the requested one, if any), with every bit from N x N on zero.
#include "online/qr/qr_encoder.h"
#include "online/qr/qr_tables.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace qr_encoder_fuzz {

inline constexpr std::size_t kMaxText = 5000;

inline bool bitsFromZero(const std::vector<unsigned char>& output, int from)
{
    for (int bit = from; bit < dj::qr::kOutputBytes * 8; ++bit)
        if ((output[std::size_t(bit / 8)] >> (7 - bit % 8)) & 1)
            return false;
    return true;
}

inline bool checkInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 3)
        return true;
    const int level = int(data[0] % 6) - 1;
    const int version = int(data[1] % 43) - 1;
    const bool counted = (data[2] & 1) != 0;
    const std::size_t length = std::min(size - 3, kMaxText);
    // The text with a zero byte after it, for the counted form.
    std::vector<char> text(data + 3, data + 3 + length);
    text.push_back('\0');

    auto context = std::make_unique<dj::qr::QrContext>();
    std::vector<unsigned char> output(dj::qr::kOutputBytes, 0x5A);
    const int n = dj::qr::EncodeData(*context, level, version, text.data(), counted ? 0 : int(length), output.data());
    if (n == -1)
        return bitsFromZero(output, 0);
    if (level < 0 || level > 3 || version < 0 || version > dj::qr::kMaxVersion)
        return false;
    const int v = context->QR_m_nVersion;
    if (v < 1 || v > dj::qr::kMaxVersion || n != 4 * v + 17 || (version != 0 && v != version))
        return false;
    const int capacity = dj::qr::QR_VersionInfo[v].ncDataCodeWord[level];
    if (context->m_ncDataCodeWordBit < 0 || context->m_ncDataCodeWordBit > 8 * capacity)
        return false;
    if (context->nEncodeVersion < 1 || context->nEncodeVersion > v)
        return false;
    return bitsFromZero(output, n * n);
}

}  // namespace qr_encoder_fuzz
