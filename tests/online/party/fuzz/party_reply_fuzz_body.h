#pragma once
// One fuzz input for the party service's answer reading, shared by the
// libFuzzer target and the corpus replay test: the bytes (at most 64 KiB) go
// through the reading of every stage. Whatever they are, the text stops
// before any zero byte, and a private id is taken only when it is 1 to 128
// letters, digits, "-" and "_".
#include "online/party/party_reply.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace party_reply_fuzz {

inline constexpr std::size_t kMaxAnswer = 64 * 1024;

inline bool safePrivateId(const QString& id)
{
    if (id.isEmpty() || id.size() > dj::party::kPrivateIdMaxLength)
        return false;
    return std::all_of(id.begin(), id.end(), [](QChar c) {
        return c.unicode() < 128 && (c.isLetterOrNumber() || c == QLatin1Char('-') || c == QLatin1Char('_'));
    });
}

inline bool checkInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray answer(reinterpret_cast<const char*>(data), qsizetype(std::min(size, kMaxAnswer)));
    const QString text = dj::party::answerText(answer);
    if (text.contains(QChar(0)))
        return false;
    const std::optional<QVariantMap> object = dj::party::answerObject(text);
    if (!object)
        return true;
    const dj::party::PrivateIdAnswer privateId = dj::party::readPrivateId(*object);
    if (privateId.valid != safePrivateId(privateId.privateId))
        return false;
    const dj::party::PartyAnswer party = dj::party::readParty(*object);
    // A complete party has its link and its code; a link read is text,
    // shown as it is.
    if (party.complete && (party.link.isEmpty() || party.code.isEmpty()))
        return false;
    return party.active == object->value(QStringLiteral("is_actived")).toBool();
}

}  // namespace party_reply_fuzz
