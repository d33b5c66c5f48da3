#pragma once
// Texts in GoogleTest failure messages as text (and lists of texts as lists
// of texts) instead of their bytes.
#include <QtCore/QString>

#include <ostream>

inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }
