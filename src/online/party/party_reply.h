#pragma once
// Reading the party service's answers: the text (UTF-8 up to the first zero
// byte), the JSON object, the members each stage reads and the check of the
// private id before it becomes part of an address.
#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QVariantMap>

#include <optional>

namespace dj::party {

// The longest private id accepted.
inline constexpr int kPrivateIdMaxLength = 128;
// The longest piece of an answer shown in a box.
inline constexpr int kShownAnswerLength = 500;

// The answer's text: UTF-8 up to the first zero byte.
QString answerText(const QByteArray& answer);
// The answer's JSON object (a value that is not an object reads as one
// without members); nothing when the text is not JSON.
std::optional<QVariantMap> answerObject(const QString& text);

// Member reads: missing members read as empty text and false; so does a
// member of another type than JSON text (a number, a list, an object).
QString textMember(const QVariantMap& object, const QString& name);
// True when the member is JSON text.
bool isTextMember(const QVariantMap& object, const QString& name);
// JSON true, a non-zero number, a text other than "", "0", "false" (any case).
bool flagMember(const QVariantMap& object, const QString& name);

// True for 1 to kPrivateIdMaxLength letters, digits, "-" and "_".
bool isValidPrivateId(const QString& id);

// What each stage takes from its answer. "uniq_code" must be text (a valid
// private id). A party's "short_url" must be non-empty text, its "code"
// non-empty text or a whole number (shown in decimal), its "name" text when
// present; `complete` says whether the answer has them so.
struct PrivateIdAnswer {
    QString privateId;
    bool valid = false;
};
struct PartyAnswer {
    bool active = false;
    QString link;
    QString code;
    QString name;
    bool complete = false;
};
PrivateIdAnswer readPrivateId(const QVariantMap& object);
PartyAnswer readParty(const QVariantMap& object);

}  // namespace dj::party
