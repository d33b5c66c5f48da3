#pragma once
// The party upload's body: the party name and the party list's tracks as one
// JSON object, written by the application's JSON writer (members in name
// order: "is_private", "name", "nb_piste", "pistes"; each track "album",
// "artist", "id_piste", "time", "title").
#include "library/db/track/track.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

namespace dj {

// A copy of `text` with every U+0000 replaced by a space; nothing else
// changes.
QString checkIfStringIsUnicodeAndReturnUTF8(QString text);

namespace party {

// A Length column (seconds as decimal text, maybe with a fraction) as
// "hh:mm:ss": the seconds truncated, each number at least two digits, the
// hours not cut ("100:00:00"); text that is not a number gives "00:00:00".
QString trackTime(const QString& length);

// The upload body for the party `name` and its `tracks` in list order.
QByteArray uploadBody(const QString& name, const dj::dbase::TrackList& tracks);

}  // namespace party
}  // namespace dj
