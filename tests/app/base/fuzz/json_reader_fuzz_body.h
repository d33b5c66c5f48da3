#pragma once
// One fuzz input for the JSON reader, shared by the libFuzzer target and the
// corpus replay test. The input is read as UTF-8 text and, when its size
// allows, as UTF-16 code units (which reaches characters above 255 and
// unpaired surrogates). Whatever the reader accepts must be written again and
// read back to the same tree.

#include "app/base/json_test_support.h"
#include "app/base/qt_json.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace json_fuzz {

// False when a successful read does not survive writing and reading again.
inline bool checkText(const QString& text)
{
    bool read = false;
    const QVariant value = QtJson::parse(text, read);
    if (!read)
        return true;
    bool written = false;
    const QByteArray json = QtJson::serialize(value, written);
    if (!written)
        return false;
    bool readAgain = false;
    const QVariant again = QtJson::parse(QString::fromUtf8(json), readAgain);
    return readAgain && json_test::sameTree(value, again);
}

inline bool checkInput(const std::uint8_t* data, std::size_t size)
{
    const auto* chars = reinterpret_cast<const char*>(data);
    bool ok = checkText(QString::fromUtf8(chars, qsizetype(size)));
    if (size % 2 == 0 && size > 0) {
        QString units(qsizetype(size / 2), Qt::Uninitialized);
        std::memcpy(units.data(), data, size);
        ok = checkText(units) && ok;
    }
    return ok;
}

} // namespace json_fuzz
