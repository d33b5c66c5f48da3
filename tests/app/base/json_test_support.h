/*
 * Two helpers for the JSON tests. describe turns a variant tree into one typed line, so a table
 * case can compare a single string. sameTree compares two trees recursively, counts signed and
 * unsigned integers as equal when their values agree, and passes the first tree's strings and keys
 * through a caller's normaliser.
 */
#pragma once
// Helpers shared by the JSON tests: a typed description of a variant tree
// and a numeric comparison of two trees.

#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <cmath>

namespace json_test {

// One line that shows every value together with its type: u:1 (unsigned),
// s:-2 (signed), d:3.5 (double), b:true, null, "text", [..], {key:..}.
inline QString describe(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::UnknownType:
        return QStringLiteral("null");
    case QMetaType::ULongLong:
        return QStringLiteral("u:") + QString::number(value.toULongLong());
    case QMetaType::LongLong:
        return QStringLiteral("s:") + QString::number(value.toLongLong());
    case QMetaType::Double:
        // Seventeen significant digits give distinct doubles distinct text, so 0.2 shows as
        // 0.20000000000000001.
        return QStringLiteral("d:") + QString::number(value.toDouble(), 'g', 17);
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("b:true") : QStringLiteral("b:false");
    case QMetaType::QString:
        // String values are quoted, but map keys below are not, so {"a":"d"} is described as
        // {a:"d"}.
        return u'"' + value.toString() + u'"';
    case QMetaType::QVariantList: {
        QStringList parts;
        for (const QVariant& item : value.toList())
            parts << describe(item);
        return u'[' + parts.join(u',') + u']';
    }
    case QMetaType::QVariantMap: {
        QStringList parts;
        const QVariantMap map = value.toMap();
        // QVariantMap iterates in key order, so the description does not depend on insertion
        // order.
        for (auto it = map.cbegin(); it != map.cend(); ++it)
            parts << it.key() + u':' + describe(it.value());
        return u'{' + parts.join(u',') + u'}';
    }
    default:
        // Any other type shows as "?" plus its type name, so it stands out in failure output.
        return QStringLiteral("?") + QString::fromLatin1(value.typeName());
    }
}

inline bool isInteger(const QVariant& v)
{
    return v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::ULongLong;
}

inline bool isNegative(const QVariant& v)
{
    return v.typeId() == QMetaType::LongLong && v.toLongLong() < 0;
}

// Same tree; integers compare by value whatever their signedness, strings
// after `normaliseText` (the identity unless a test needs otherwise).
template <typename Normalise>
bool sameTree(const QVariant& a, const QVariant& b, Normalise normaliseText)
{
    // If either side is negative, both must be signed and equal. Otherwise both compare as
    // unsigned, so s:5 equals u:5, but s:-1 never matches u:18446744073709551615.
    if (isInteger(a) && isInteger(b)) {
        if (isNegative(a) || isNegative(b))
            return a.typeId() == b.typeId() && a.toLongLong() == b.toLongLong();
        return a.toULongLong() == b.toULongLong();
    }
    if (a.typeId() != b.typeId())
        return false;
    switch (a.typeId()) {
    case QMetaType::UnknownType:
        return true;
    case QMetaType::Double:
        // Plain ==, so 0.0 equals -0.0; NaN would never match, and the generated trees hold only
        // finite doubles.
        return a.toDouble() == b.toDouble();
    case QMetaType::Bool:
        return a.toBool() == b.toBool();
    case QMetaType::QString:
        // Only a's strings are normalised; b's are compared as they are.
        return normaliseText(a.toString()) == b.toString();
    case QMetaType::QVariantList: {
        const QVariantList la = a.toList();
        const QVariantList lb = b.toList();
        if (la.size() != lb.size())
            return false;
        for (qsizetype i = 0; i < la.size(); ++i) {
            if (!sameTree(la[i], lb[i], normaliseText))
                return false;
        }
        return true;
    }
    case QMetaType::QVariantMap: {
        const QVariantMap ma = a.toMap();
        const QVariantMap mb = b.toMap();
        if (ma.size() != mb.size())
            return false;
        // Both maps iterate in key order and have equal sizes, so stepping through them together
        // pairs the i-th keys.
        for (auto ia = ma.cbegin(), ib = mb.cbegin(); ia != ma.cend(); ++ia, ++ib) {
            if (normaliseText(ia.key()) != ib.key() || !sameTree(ia.value(), ib.value(), normaliseText))
                return false;
        }
        return true;
    }
    default:
        return false;
    }
}

inline bool sameTree(const QVariant& a, const QVariant& b)
{
    // Uses the identity normaliser, so strings and keys must match exactly.
    return sameTree(a, b, [](const QString& s) { return s; });
}

} // namespace json_test
