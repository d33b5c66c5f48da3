#pragma once
// One fuzz input for the credential scrambler's reading, shared by the
// libFuzzer target and the corpus replay test. The first byte chooses what
// the rest (at most 64 KiB) is: bit 0 set, base64 text; clear, the scrambled
// bytes themselves. Whatever the bytes, the reader keeps its promises:
// - the status is 0 (read), 2 (not a scrambled value) or 3 (integrity);
//   only status 0 gives a result;
// - nothing expands past the bound, whatever length the payload announces;
// - the same bytes scrambled and read back come out as they went in.
#include "online/soundcloud/simple_crypt.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace simplecrypt_fuzz {

inline constexpr std::size_t kMaxInput = 64 * 1024;

inline bool readKeepsPromises(SimpleCrypt& crypt, const QByteArray& result)
{
    const int status = crypt.lastError();
    if (status != SimpleCrypt::ErrorNoError && status != SimpleCrypt::ErrorUnknownVersion
        && status != SimpleCrypt::ErrorIntegrityFailed)
        return false;
    if (status != SimpleCrypt::ErrorNoError && !result.isEmpty())
        return false;
    return result.size() <= std::max<qsizetype>(SimpleCrypt::kMaxUncompressed, qsizetype(kMaxInput));
}

inline bool checkInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return true;
    const QByteArray rest(reinterpret_cast<const char*>(data + 1), qsizetype(std::min(size - 1, kMaxInput)));
    // The all-zero key keeps the chain simple enough for the fuzzer to build
    // valid values; the second key is any other.
    for (const unsigned long long key : {0ULL, 0x0123456789abcdefULL}) {
        SimpleCrypt crypt(key);
        QByteArray result;
        if (data[0] & 1)
            result = crypt.decryptToString(QString::fromLatin1(rest)).toUtf8();
        else
            result = crypt.decryptToByteArray(rest);
        if (!readKeepsPromises(crypt, result))
            return false;
    }
    SimpleCrypt writer(0x0123456789abcdefULL);
    writer.setCompressionMode(data[0] >> 1 & 3);
    writer.setIntegrityProtectionMode(data[0] >> 3 & 3);
    SimpleCrypt reader(0x0123456789abcdefULL);
    return reader.decryptToByteArray(writer.encryptToByteArray(rest)) == rest
           && reader.lastError() == SimpleCrypt::ErrorNoError;
}

}  // namespace simplecrypt_fuzz
