/*
 * Decodes the party service's answers in stages. The raw bytes become text cut at the first NUL,
 * the text becomes a JSON map, and readPrivateId and readParty pick typed members out of that map.
 * The member readers check the QVariant type instead of converting, so a member of the wrong type
 * reads as empty. readParty marks an answer complete only when the link and the code are present
 * and any name is text.
 */
#include "online/party/party_reply.h"

#include "app/base/qt_json.h"

namespace dj::party {

QString answerText(const QByteArray& answer)
{
    // Bytes after the first NUL are dropped: "ab\0cd" reads as "ab".
    const qsizetype zero = answer.indexOf('\0');
    return QString::fromUtf8(zero >= 0 ? answer.left(zero) : answer);
}

std::optional<QVariantMap> answerObject(const QString& text)
{
    bool parsed = true;
    const QVariant value = QtJson::parse(text, parsed);
    if (!parsed)
        return std::nullopt;
    // JSON that is not an object gives an empty map, which readParty then marks incomplete.
    return value.toMap();
}

QString textMember(const QVariantMap& object, const QString& name)
{
    return isTextMember(object, name) ? object.value(name).toString() : QString();
}

bool isTextMember(const QVariantMap& object, const QString& name)
{
    // An exact type check: a number such as 5 is not text here, though toString() would convert
    // it.
    return object.value(name).typeId() == QMetaType::QString;
}

namespace {

// A party code: non-empty text, or a whole number in decimal; empty for
// anything else.
QString codeMember(const QVariantMap& object, const QString& name)
{
    const QVariant value = object.value(name);
    switch (value.typeId()) {
    case QMetaType::QString:
        return value.toString();
    // Whole numbers are printed in decimal; a number of any other type, such as a double, reads as
    // empty.
    case QMetaType::LongLong:
        return QString::number(value.toLongLong());
    case QMetaType::ULongLong:
        return QString::number(value.toULongLong());
    default:
        return QString();
    }
}

}  // namespace

bool flagMember(const QVariantMap& object, const QString& name) { return object.value(name).toBool(); }

bool isValidPrivateId(const QString& id)
{
    // The length is checked before the character loop, so an overlong id is rejected without
    // scanning it.
    if (id.isEmpty() || id.size() > kPrivateIdMaxLength)
        return false;
    for (const QChar c : id) {
        // ASCII ranges only: an accented letter fails even though QChar counts it as a letter.
        const bool allowed = (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
                             (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
                             (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('-') ||
                             c == QLatin1Char('_');
        if (!allowed)
            return false;
    }
    return true;
}

PrivateIdAnswer readPrivateId(const QVariantMap& object)
{
    PrivateIdAnswer answer;
    answer.privateId = textMember(object, QStringLiteral("uniq_code"));
    answer.valid = isValidPrivateId(answer.privateId);
    return answer;
}

PartyAnswer readParty(const QVariantMap& object)
{
    PartyAnswer answer;
    answer.active = flagMember(object, QStringLiteral("is_actived"));
    answer.link = textMember(object, QStringLiteral("short_url"));
    answer.code = codeMember(object, QStringLiteral("code"));
    answer.name = textMember(object, QStringLiteral("name"));
    // A missing name is accepted, but a name that is present and not text makes the answer
    // incomplete.
    const bool nameFits = !object.contains(QStringLiteral("name")) || isTextMember(object, QStringLiteral("name"));
    answer.complete = !answer.link.isEmpty() && !answer.code.isEmpty() && nameFits;
    return answer;
}

}  // namespace dj::party
