// Random variant trees: what the writer writes the reader reads back
// unchanged, and an independent JSON reader accepts with the same values.
#include "app/base/json_test_support.h"
#include "app/base/qt_json.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>

namespace {

// Builds a random QVariant tree from a seed. A seeded QRandomGenerator repeats its sequence, so
// the seed printed on failure rebuilds the same tree.
class TreeMaker {
public:
    explicit TreeMaker(quint32 seed) : m_random(seed) {}

    // The root is always a list or a map, which is what the independent-reader test relies on when
    // it takes the root as an array or an object.
    QVariant container(int depth)
    {
        return m_random.bounded(2) ? QVariant(list(depth)) : QVariant(map(depth));
    }

private:
    QVariant value(int depth)
    {
        // With depth > 0 there are nine outcomes: null, bool, text, signed, unsigned, double
        // (twice as likely, at 5 and 6), list and map. At depth 0 only the seven scalar outcomes
        // remain, so container(4) nests at most five levels.
        switch (m_random.bounded(depth > 0 ? 9 : 7)) {
        case 0: return QVariant();
        case 1: return QVariant(m_random.bounded(2) == 1);
        case 2: return QVariant(text());
        case 3: return QVariant(signedInteger());
        case 4: return QVariant(unsignedInteger());
        case 5:
        case 6: return QVariant(finiteDouble());
        case 7: return QVariant(list(depth - 1));
        default: return QVariant(map(depth - 1));
        }
    }

    QVariantList list(int depth)
    {
        QVariantList items;
        // Zero to five items, so empty containers are produced too.
        for (int n = m_random.bounded(6); n > 0; --n)
            items.append(value(depth));
        return items;
    }

    QVariantMap map(int depth)
    {
        QVariantMap items;
        // A repeated random key overwrites the earlier entry, so the map can hold fewer than n
        // items.
        for (int n = m_random.bounded(6); n > 0; --n)
            items.insert(text(), value(depth));
        return items;
    }

    // Valid UTF-16 mixing the characters the writer treats differently.
    QString text()
    {
        // JSON punctuation and control characters, picked by index from this table.
        static const char16_t tricky[] = {u'"', u'\\', u'/', 8, 9, 10, 12, 13, 0, 1, 0x1f, 0x7f};
        QString out;
        for (int n = m_random.bounded(12); n > 0; --n) {
            switch (m_random.bounded(5)) {
            // Printable ASCII: 0x20 + [0, 0x5f) covers 0x20 to 0x7e.
            case 0: out.append(QChar(char16_t(0x20 + m_random.bounded(0x5f)))); break;
            case 1: out.append(QChar(tricky[m_random.bounded(int(std::size(tricky)))])); break;
            // The ranges end below 0xd800 and start at 0xe000, and code points from 0x10000 go in
            // as surrogate pairs, so no lone surrogate is ever produced.
            case 2: out.append(QChar(char16_t(0x80 + m_random.bounded(0xd800 - 0x80)))); break;
            case 3: out.append(QChar(char16_t(0xe000 + m_random.bounded(0x10000 - 0xe000)))); break;
            default: {
                const char32_t codePoint = 0x10000 + m_random.bounded(0x100000);
                out.append(QString::fromUcs4(&codePoint, 1));
                break;
            }
            }
        }
        return out;
    }

    qint64 signedInteger()
    {
        const qint64 raw = qint64(m_random.generate64());
        // Half the time the value is reduced modulo 1000, which keeps its sign; a small
        // non-negative signed value may read back as unsigned, and sameTree accepts that.
        return m_random.bounded(2) ? raw : raw % 1000;
    }

    quint64 unsignedInteger()
    {
        const quint64 raw = m_random.generate64();
        return m_random.bounded(2) ? raw : raw % 1000;
    }

    double finiteDouble()
    {
        static const double tricky[] = {0.0, 0.1, -1.5, 3.0, 1e21, 1e-300,
                                          std::numeric_limits<double>::max(),
                                          std::numeric_limits<double>::lowest(),
                                          std::numeric_limits<double>::min(),
                                          std::numeric_limits<double>::denorm_min()};
        // A third of the time a boundary value is used; otherwise random bit patterns are tried
        // until one is finite, since JSON cannot hold infinity or NaN.
        if (m_random.bounded(3) == 0)
            return tricky[m_random.bounded(int(std::size(tricky)))];
        for (;;) {
            const double d = std::bit_cast<double>(m_random.generate64());
            if (std::isfinite(d))
                return d;
        }
    }

    QRandomGenerator m_random;
};

constexpr int treeCount = 300;
constexpr int treeDepth = 4;

// Writes each tree, reads the text back and compares. ASSERT stops at the first seed that cannot
// be written or read, and prints that seed.
TEST(JsonRoundTrip, ReaderGivesBackWhatTheWriterWrote)
{
    for (quint32 seed = 1; seed <= treeCount; ++seed) {
        const QVariant tree = TreeMaker(seed).container(treeDepth);
        bool written = false;
        const QByteArray text = QtJson::serialize(tree, written);
        ASSERT_TRUE(written) << "seed " << seed;
        bool read = false;
        const QVariant back = QtJson::parse(QString::fromUtf8(text), read);
        ASSERT_TRUE(read) << "seed " << seed << ": " << text.toStdString();
        EXPECT_TRUE(json_test::sameTree(tree, back))
            << "seed " << seed << "\nwritten: " << text.toStdString()
            << "\nread:    " << json_test::describe(back).toStdString();
    }
}

// Compares one of our values with what QJsonDocument read from our text.
bool matches(const QVariant& ours, const QJsonValue& theirs)
{
    // QJsonValue keeps every number as its Double type, so integers are checked with isDouble and
    // compared through toInteger.
    switch (ours.typeId()) {
    case QMetaType::UnknownType:
        return theirs.isNull();
    case QMetaType::Bool:
        return theirs.isBool() && theirs.toBool() == ours.toBool();
    case QMetaType::QString:
        return theirs.isString() && theirs.toString() == ours.toString();
    case QMetaType::Double:
        return theirs.isDouble() && theirs.toDouble() == ours.toDouble();
    case QMetaType::LongLong:
        return theirs.isDouble() && theirs.toInteger() == ours.toLongLong();
    case QMetaType::ULongLong: {
        const quint64 value = ours.toULongLong();
        // Values up to INT64_MAX compare exactly as integers; above that, both sides go through
        // the same double rounding.
        if (value <= quint64(std::numeric_limits<qint64>::max()))
            return theirs.isDouble() && theirs.toInteger() == qint64(value);
        // Beyond the signed range QJsonDocument holds a double.
        return theirs.isDouble() && theirs.toDouble() == double(value);
    }
    case QMetaType::QVariantList: {
        const QVariantList list = ours.toList();
        const QJsonArray array = theirs.toArray();
        // toArray on a non-array gives an empty array, so isArray is checked as well as the size.
        if (!theirs.isArray() || array.size() != list.size())
            return false;
        for (qsizetype i = 0; i < list.size(); ++i) {
            if (!matches(list[i], array[i]))
                return false;
        }
        return true;
    }
    case QMetaType::QVariantMap: {
        const QVariantMap map = ours.toMap();
        const QJsonObject object = theirs.toObject();
        if (!theirs.isObject() || object.size() != map.size())
            return false;
        // QJsonObject's own key lookup misses some keys outside the BMP in
        // Qt 6.4, so its entries are compared by walking them.
        for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
            const auto found = map.constFind(it.key());
            // Equal sizes, plus every QJsonObject key found in the map, mean both hold the same
            // key set, since neither side can repeat a key.
            if (found == map.cend() || !matches(found.value(), it.value()))
                return false;
        }
        return true;
    }
    default:
        // TreeMaker never produces any other type, so anything else counts as a mismatch.
        return false;
    }
}

TEST(JsonRoundTrip, IndependentReaderAcceptsEveryWrittenText)
{
    for (quint32 seed = 1; seed <= treeCount; ++seed) {
        const QVariant tree = TreeMaker(seed).container(treeDepth);
        const QByteArray text = QtJson::serialize(tree);
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(text, &error);
        // Stops at the first text QJsonDocument rejects and prints the error offset into that
        // text.
        ASSERT_EQ(error.error, QJsonParseError::NoError)
            << "seed " << seed << ": " << error.errorString().toStdString() << " at "
            << error.offset << " in " << text.toStdString();
        // No other root case is needed, because container() only yields lists and maps.
        const QJsonValue root = document.isArray() ? QJsonValue(document.array())
                                                   : QJsonValue(document.object());
        EXPECT_TRUE(matches(tree, root)) << "seed " << seed << ": " << text.toStdString();
    }
}

} // namespace
