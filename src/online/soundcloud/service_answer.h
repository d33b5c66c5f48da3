#pragma once
// How the SoundCloud clients read the service's JSON answers: the bytes up to
// the first zero byte, as UTF-8 text, through QtJson::parse.
#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QVariant>

namespace dj::online {

// The parsed answer; `parsed` is false (and "error parsing sjonResult" is
// logged) when the text is no JSON, the value then being whatever the parser
// gave.
QVariant parseServiceAnswer(QByteArray answer, bool& parsed);

// The items of an account answer: a non-empty object as the one item, else
// the elements of an array; nothing for any other value.
QList<QVariant> answerItems(const QVariant& value);

// Both steps: the items an account answer's bytes hold.
QList<QVariant> readAccountAnswer(const QByteArray& answer);

} // namespace dj::online
