#include "app/base/qt_json.h"
#include "app/base/common_helpers.h"

#include <QHash>
#include <QMap>
#include <QStringList>

#include <charconv>
#include <cmath>
#include <limits>
#include <type_traits>

namespace QtJson {

namespace {

// ---------------------------------------------------------------- reader

enum class Token {
    None,
    CurlyOpen,
    CurlyClose,
    SquareOpen,
    SquareClose,
    Colon,
    Comma,
    String,
    Number,
    True,
    False,
    Null,
};

bool isBlank(QChar c)
{
    const char16_t u = c.unicode();
    return u == u' ' || u == u'\t' || u == u'\n' || u == u'\r';
}

bool isAsciiDigit(char16_t u)
{
    return u >= u'0' && u <= u'9';
}

bool isNumberCharacter(char16_t u)
{
    return isAsciiDigit(u) || u == u'+' || u == u'-' || u == u'.' || u == u'e' || u == u'E';
}

// One pass over the text. Every function leaves `ok` false on an error and
// returns the value the level gives in that case.
class Reader {
public:
    explicit Reader(const QString& text)
        : m_text(text.constData()), m_size(text.size())
    {
    }

    // The value and nothing but blanks after it.
    QVariant parseDocument();
    bool ok() const { return m_ok; }

private:
    void eatWhitespace();
    Token nextToken();
    void consume(Token token);
    bool remains(QStringView word) const;

    QVariant parseValue();
    template <typename Container, typename ParseMember>
    QVariant parseMembers(Token close, ParseMember parseMember);
    QVariant parseObject();
    QVariant parseArray();
    bool parseString(QString& out);
    bool parseKey(QString& key);
    bool parseEscape(QString& out);
    QVariant parseNumber();
    QVariant fail(QVariant value)
    {
        m_ok = false;
        return value;
    }

    const QChar* m_text;
    qsizetype m_size;
    qsizetype m_pos = 0;
    int m_depth = 0;
    bool m_ok = true;
    // Keys seen so far, so that the objects of a long array share their key
    // texts instead of allocating each one again. Bounded: text with many
    // different keys stops adding to it.
    QHash<QStringView, QString> m_keys;
};

constexpr qsizetype kMaximumSharedKeys = 4096;
constexpr qsizetype kMaximumSharedKeyLength = 64;

void Reader::eatWhitespace()
{
    while (m_pos < m_size && isBlank(m_text[m_pos]))
        ++m_pos;
}

bool Reader::remains(QStringView word) const
{
    return m_size - m_pos >= word.size()
        && QStringView(m_text + m_pos, word.size()) == word;
}

// Skips blanks and tells what starts at the current position, without
// consuming it.
Token Reader::nextToken()
{
    eatWhitespace();
    if (m_pos >= m_size)
        return Token::None;
    const char16_t c = m_text[m_pos].unicode();
    switch (c) {
    case u'{': return Token::CurlyOpen;
    case u'}': return Token::CurlyClose;
    case u'[': return Token::SquareOpen;
    case u']': return Token::SquareClose;
    case u':': return Token::Colon;
    case u',': return Token::Comma;
    case u'"': return Token::String;
    default: break;
    }
    if (c == u'-' || isAsciiDigit(c))
        return Token::Number;
    if (remains(u"true"))
        return Token::True;
    if (remains(u"false"))
        return Token::False;
    if (remains(u"null"))
        return Token::Null;
    return Token::None;
}

void Reader::consume(Token token)
{
    switch (token) {
    case Token::True:
    case Token::Null:
        m_pos += 4;
        break;
    case Token::False:
        m_pos += 5;
        break;
    case Token::None:
        break;
    default:
        m_pos += 1;
        break;
    }
}

QVariant Reader::parseDocument()
{
    QVariant value = parseValue();
    // Text after the value is an error: a reply cut short or followed by garbage would otherwise pass as good.
    if (m_ok && nextToken() != Token::None)
        return fail(QVariant());
    if (m_ok && m_pos < m_size)
        return fail(QVariant()); // a character that is no token
    return value;
}

QVariant Reader::parseValue()
{
    const Token token = nextToken();
    switch (token) {
    case Token::String: {
        consume(token);
        QString text;
        if (!parseString(text))
            return fail(QVariant());
        return QVariant(std::move(text));
    }
    case Token::Number:
        return parseNumber();
    case Token::CurlyOpen:
        consume(token);
        return parseObject();
    case Token::SquareOpen:
        consume(token);
        return parseArray();
    case Token::True:
        consume(token);
        return QVariant(true);
    case Token::False:
        consume(token);
        return QVariant(false);
    case Token::Null:
        consume(token);
        return QVariant();
    default:
        return fail(QVariant());
    }
}

// The members of an object or an array, after its opening mark, up to and
// including `close`. Commas are optional and may repeat. `parseMember`
// reads one member into the container; false when it failed.
template <typename Container, typename ParseMember>
QVariant Reader::parseMembers(Token close, ParseMember parseMember)
{
    if (++m_depth > maximumDepth)
        return fail(Container());
    Container container;
    for (;;) {
        const Token token = nextToken();
        if (token == Token::None)
            return fail(Container());
        if (token == Token::Comma) {
            consume(token);
            continue;
        }
        if (token == close) {
            consume(token);
            break;
        }
        if (!parseMember(container))
            return Container();
    }
    --m_depth;
    return QVariant(std::move(container));
}

// After the opening brace.
QVariant Reader::parseObject()
{
    return parseMembers<QVariantMap>(Token::CurlyClose, [this](QVariantMap& map) {
        QString key;
        if (!parseKey(key))
            return false;
        if (nextToken() != Token::Colon) {
            fail(QVariant());
            return false;
        }
        consume(Token::Colon);
        QVariant value = parseValue();
        if (!m_ok)
            return false;
        map.insert(key, std::move(value));
        return true;
    });
}

// After the opening bracket.
QVariant Reader::parseArray()
{
    return parseMembers<QVariantList>(Token::SquareClose, [this](QVariantList& list) {
        QVariant value = parseValue();
        if (!m_ok)
            return false;
        list.append(std::move(value));
        return true;
    });
}

// A key at the current position: a string, its opening quotation mark
// included. A key without escapes that was seen before shares its text.
bool Reader::parseKey(QString& key)
{
    // Taking any character as the opening mark would read an unquoted or broken key as some other key.
    if (m_text[m_pos] != u'"') {
        fail(QVariant());
        return false;
    }
    const qsizetype start = ++m_pos;
    qsizetype end = start;
    while (end < m_size && m_text[end] != u'"' && m_text[end] != u'\\')
        ++end;
    if (end >= m_size || m_text[end] != u'"' || end - start > kMaximumSharedKeyLength) {
        if (parseString(key))
            return true;
        fail(QVariant());
        return false;
    }
    const QStringView view(m_text + start, end - start);
    m_pos = end + 1;
    const auto found = m_keys.constFind(view);
    if (found != m_keys.constEnd()) {
        key = *found;
        return true;
    }
    key = view.toString();
    if (m_keys.size() < kMaximumSharedKeys)
        m_keys.insert(view, key);
    return true;
}

// After the opening quotation mark, up to and including the closing one.
bool Reader::parseString(QString& out)
{
    const qsizetype first = m_pos;
    while (m_pos < m_size && m_text[m_pos] != u'"' && m_text[m_pos] != u'\\')
        ++m_pos;
    if (m_pos < m_size && m_text[m_pos] == u'"') {
        out = QString(m_text + first, m_pos - first);
        ++m_pos;
        return true;
    }
    out = QString(m_text + first, m_pos - first);
    for (;;) {
        if (m_pos >= m_size)
            return false;
        if (m_text[m_pos] == u'"') {
            ++m_pos;
            return true;
        }
        ++m_pos; // the backslash
        if (!parseEscape(out))
            return false;
        const qsizetype runStart = m_pos;
        while (m_pos < m_size && m_text[m_pos] != u'"' && m_text[m_pos] != u'\\')
            ++m_pos;
        out.append(m_text + runStart, m_pos - runStart);
    }
}

// After a backslash: the escaped character into `out`. An unknown escape is
// dropped with the whole character it escapes (both halves of a character
// outside the Basic Multilingual Plane). False on an error.
bool Reader::parseEscape(QString& out)
{
    if (m_pos >= m_size)
        return false;
    const QChar escapedChar = m_text[m_pos++];
    switch (escapedChar.unicode()) {
    case u'"': out.append(u'"'); break;
    case u'\\': out.append(u'\\'); break;
    case u'/': out.append(u'/'); break;
    case u'b': out.append(QChar(8)); break;
    case u'f': out.append(QChar(12)); break;
    case u'n': out.append(QChar(10)); break;
    case u'r': out.append(QChar(13)); break;
    case u't': out.append(QChar(9)); break;
    case u'u': {
        if (m_size - m_pos < 4)
            return false;
        int code = 0;
        for (int i = 0; i < 4; ++i) {
            const int digit = dj::hexDigitValue(m_text[m_pos + i].unicode());
            // An error, never code 0: a NUL would pass for a character the peer sent.
            if (digit < 0)
                return false;
            code = code * 16 + digit;
        }
        out.append(QChar(char16_t(code)));
        m_pos += 4;
        break;
    }
    default:
        if (escapedChar.isHighSurrogate() && m_pos < m_size && m_text[m_pos].isLowSurrogate())
            ++m_pos;
        break;
    }
    return true;
}

// Plain decimal digits after an optional minus sign, with the range checked;
// false for any other text.
template <typename Integer>
bool readDecimal(QStringView text, Integer& value)
{
    const bool negative = text.startsWith(u'-');
    const qsizetype first = negative ? 1 : 0;
    if (text.size() == first)
        return false;
    using Wide = unsigned long long;
    const Wide limit = negative ? Wide(std::numeric_limits<long long>::max()) + 1
                                : std::numeric_limits<Wide>::max();
    Wide magnitude = 0;
    for (qsizetype i = first; i < text.size(); ++i) {
        const char16_t u = text[i].unicode();
        if (!isAsciiDigit(u))
            return false;
        const Wide digit = Wide(u - u'0');
        if (magnitude > (limit - digit) / 10)
            return false;
        magnitude = magnitude * 10 + digit;
    }
    if constexpr (std::is_signed_v<Integer>)
        value = negative ? Integer(0 - magnitude) : Integer(magnitude);
    else
        value = Integer(magnitude);
    return true;
}

// The text as a double; the characters are the reader's number characters
// only (all ASCII). Falls back on Qt's conversion for what the fast one
// does not take whole, so both agree on every edge.
bool readDouble(QStringView text, double& value)
{
    char buffer[64];
    if (text.size() <= qsizetype(sizeof buffer)) {
        for (qsizetype i = 0; i < text.size(); ++i)
            buffer[i] = char(text[i].unicode());
        const char* end = buffer + text.size();
        const auto [stop, error] = std::from_chars(buffer, end, value);
        if (error == std::errc() && stop == end)
            return true;
    }
    bool converted = false;
    value = text.toDouble(&converted);
    return converted;
}

QVariant Reader::parseNumber()
{
    const qsizetype start = m_pos;
    bool isDouble = false;
    while (m_pos < m_size && isNumberCharacter(m_text[m_pos].unicode())) {
        const char16_t c = m_text[m_pos].unicode();
        isDouble = isDouble || c == u'.' || c == u'e' || c == u'E';
        ++m_pos;
    }
    const QStringView text(m_text + start, m_pos - start);
    // Malformed text and values out of range are errors, never 0: a 0 would pass for a value the peer sent.
    if (isDouble) {
        double value = 0;
        return readDouble(text, value) ? QVariant(value) : fail(QVariant());
    }
    if (text.startsWith(u'-')) {
        qlonglong value = 0;
        return readDecimal(text, value) ? QVariant(value) : fail(QVariant());
    }
    qulonglong value = 0;
    return readDecimal(text, value) ? QVariant(value) : fail(QVariant());
}

// ---------------------------------------------------------------- writer

bool serializeValue(const QVariant& data, QByteArray& out);

void appendCodeEscape(QString& out, char16_t code)
{
    static const char hexDigits[] = "0123456789abcdef";
    out.append(u"\\u");
    for (int shift = 12; shift >= 0; shift -= 4)
        out.append(QLatin1Char(hexDigits[(code >> shift) & 0xf]));
}

// Keys and strings: quoted, with the usual short escapes; other control
// characters and unpaired surrogates (which UTF-8 cannot carry) as \u escapes.
void sanitizeString(const QString& text, QByteArray& out)
{
    QString escaped;
    escaped.reserve(text.size() + 2);
    escaped.append(u'"');
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const QChar c = text.at(i);
        const char16_t u = c.unicode();
        switch (u) {
        case u'\\': escaped.append(u"\\\\"); break;
        case u'"': escaped.append(u"\\\""); break;
        case 8: escaped.append(u"\\b"); break;
        case 12: escaped.append(u"\\f"); break;
        case 10: escaped.append(u"\\n"); break;
        case 13: escaped.append(u"\\r"); break;
        case 9: escaped.append(u"\\t"); break;
        default:
            // Strict peers refuse raw control characters and UTF-8 loses a lone surrogate: both go as \u escapes.
            if (u < 0x20) {
                appendCodeEscape(escaped, u);
            } else if (c.isHighSurrogate() && i + 1 < size && text.at(i + 1).isLowSurrogate()) {
                escaped.append(c);
                escaped.append(text.at(++i));
            } else if (c.isSurrogate()) {
                appendCodeEscape(escaped, u);
            } else {
                escaped.append(c);
            }
            break;
        }
    }
    escaped.append(u'"');
    out.append(escaped.toUtf8());
}

// Writes the elements with ", " between them inside the two brackets.
template <typename Sequence, typename WriteOne>
bool join(const Sequence& items, const char* open, const char* close, QByteArray& out,
          WriteOne writeOne)
{
    out.append(open);
    bool first = true;
    for (auto it = items.cbegin(); it != items.cend(); ++it) {
        if (!first)
            out.append(", ");
        first = false;
        if (!writeOne(it))
            return false;
    }
    out.append(close);
    return true;
}

template <typename Map>
bool serializeMap(const Map& map, QByteArray& out)
{
    return join(map, "{ ", " }", out, [&out](typename Map::const_iterator it) {
        sanitizeString(it.key(), out);
        out.append(" : ");
        return serializeValue(it.value(), out);
    });
}

bool serializeDouble(double value, QByteArray& out)
{
    if (!std::isfinite(value))
        return false;
    QByteArray text = QByteArray::number(value, 'g', 20);
    if (!text.contains('.') && !text.contains('e'))
        text.append(".0");
    out.append(text);
    return true;
}

bool isUnsignedInteger(int typeId)
{
    switch (typeId) {
    case QMetaType::ULongLong:
    case QMetaType::ULong:
    case QMetaType::UInt:
    case QMetaType::UShort:
    case QMetaType::UChar:
        return true;
    default:
        return false;
    }
}

bool serializeValue(const QVariant& data, QByteArray& out)
{
    const int typeId = data.typeId();
    if (!data.isValid() || typeId == QMetaType::Nullptr) {
        out.append("null");
        return true;
    }
    switch (typeId) {
    case QMetaType::QVariantList: {
        const QVariantList list = data.toList();
        return join(list, "[ ", " ]", out,
                    [&out](QVariantList::const_iterator it) { return serializeValue(*it, out); });
    }
    case QMetaType::QStringList: {
        const QStringList list = data.toStringList();
        return join(list, "[ ", " ]", out, [&out](QStringList::const_iterator it) {
            sanitizeString(*it, out);
            return true;
        });
    }
    case QMetaType::QVariantHash:
        return serializeMap(data.toHash(), out);
    case QMetaType::QVariantMap:
        return serializeMap(data.toMap(), out);
    case QMetaType::QString:
    case QMetaType::QByteArray:
        sanitizeString(data.toString(), out);
        return true;
    case QMetaType::Double:
    // A float goes out as a double: as an integer it would lose its fraction.
    case QMetaType::Float:
        return serializeDouble(data.toDouble(), out);
    case QMetaType::Bool:
        out.append(data.toBool() ? "true" : "false");
        return true;
    default:
        break;
    }
    bool converted = false;
    if (isUnsignedInteger(typeId)) {
        const qulonglong value = data.toULongLong(&converted);
        if (converted) {
            out.append(QByteArray::number(value));
            return true;
        }
    }
    if (data.canConvert<qlonglong>()) {
        const qlonglong value = data.toLongLong(&converted);
        if (converted) {
            out.append(QByteArray::number(value));
            return true;
        }
    }
    if (data.canConvert<QString>()) {
        sanitizeString(data.toString(), out);
        return true;
    }
    return false;
}

} // namespace

QVariant parse(const QString& json, bool& success)
{
    success = true;
    if (json.isNull())
        return QVariant();
    Reader reader(json);
    QVariant result = reader.parseDocument();
    success = reader.ok();
    return result;
}

QVariant parse(const QString& json)
{
    bool success = true;
    return parse(json, success);
}

QByteArray serialize(const QVariant& data, bool& success)
{
    QByteArray out;
    success = serializeValue(data, out);
    return success ? out : QByteArray();
}

QByteArray serialize(const QVariant& data)
{
    bool success = true;
    return serialize(data, success);
}

} // namespace QtJson
