#include "online/party/party_reply.h"

#include "app/base/qt_json.h"

namespace dj::party {

QString answerText(const QByteArray& answer)
{
    const qsizetype zero = answer.indexOf('\0');
    return QString::fromUtf8(zero >= 0 ? answer.left(zero) : answer);
}

std::optional<QVariantMap> answerObject(const QString& text)
{
    bool parsed = true;
    const QVariant value = QtJson::parse(text, parsed);
    if (!parsed)
        return std::nullopt;
    return value.toMap();
}

QString textMember(const QVariantMap& object, const QString& name) { return object.value(name).toString(); }

bool flagMember(const QVariantMap& object, const QString& name) { return object.value(name).toBool(); }

bool isValidPrivateId(const QString& id)
{
    if (id.isEmpty() || id.size() > kPrivateIdMaxLength)
        return false;
    for (const QChar c : id) {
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
    answer.code = textMember(object, QStringLiteral("code"));
    answer.name = textMember(object, QStringLiteral("name"));
    return answer;
}

}  // namespace dj::party
