#pragma once
// Column texts read as numbers the way QString reads them, with fast paths
// for the plain digits that make up nearly every library's texts.
#include <QtCore/QString>

namespace dj::dbase {

// A text read as QString::toInt (base 10) reads it; `ok` tells whether it is
// a whole number. Texts of one to nine plain digits are read without the
// locale machinery.
int textWholeNumber(const QString& text, bool* ok);

// A text read as QString::toFloat reads it (0 when it is not a number).
// Plain decimals ("215.373") are read without the locale machinery: the
// digits as a double, then rounded to float, as QString::toFloat does.
float lengthFloat(const QString& text);

}  // namespace dj::dbase
