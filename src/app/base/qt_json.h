#pragma once
// JSON text to a tree of variants and back.
//
// The reader is lenient (commas between members and elements are optional
// and may repeat, a repeated key keeps its last value, unknown escapes are
// dropped) and reads integers as 64-bit numbers: signed when the text starts
// with a minus sign, unsigned otherwise; text with a point or an exponent
// reads as a double.
//
// The writer's text form is fixed, because web services and controller
// devices receive it as it stands: "{ " key " : " value, ... " }",
// "[ " a ", " b " ]", maps in ascending key order, doubles with 20
// significant digits.

#include <QByteArray>
#include <QString>
#include <QVariant>

namespace QtJson {

// Parses JSON text. `success` is set true on entry and false on any error.
// A null string gives an invalid variant with success true.
QVariant parse(const QString& json, bool& success);
QVariant parse(const QString& json);

// Writes a variant tree as UTF-8 JSON text. On failure (a non-finite double,
// a value that converts neither to a number nor to text, at any depth) the
// result is a null byte array and `success` is false.
QByteArray serialize(const QVariant& data, bool& success);
QByteArray serialize(const QVariant& data);

// Deepest nesting of objects and arrays the reader accepts.
inline constexpr int maximumDepth = 512;

} // namespace QtJson
