/*
 * Builds the JSON body of a party upload from a party name and a track list, and formats track
 * lengths as hh:mm:ss. Every text put in the body passes through
 * checkIfStringIsUnicodeAndReturnUTF8, which only turns NUL characters into spaces. Null track
 * pointers are skipped.
 */
#include "online/party/party_body.h"

#include "app/base/qt_json.h"
#include "app/vocabulary/vocabulary.h"

#include <QtCore/QVariantList>
#include <QtCore/QVariantMap>

namespace dj {

QString checkIfStringIsUnicodeAndReturnUTF8(QString text)
{
    // Only U+0000 is replaced; the text is not otherwise checked or re-encoded.
    text.replace(QChar(0), QLatin1Char(' '));
    return text;
}

namespace party {

namespace {

QString twoDigits(qint64 value) { return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0')); }

QString cleanedColumn(const dj::dbase::Track& track, int column)
{
    // Each text column is cleaned the same way as the party name.
    return checkIfStringIsUnicodeAndReturnUTF8(track.column(column));
}

QVariantMap trackObject(const dj::dbase::Track& track)
{
    QVariantMap object;
    object.insert(QStringLiteral("id_piste"), cleanedColumn(track, dbase::COLUMN_absolute_path));
    object.insert(QStringLiteral("album"), cleanedColumn(track, dbase::COLUMN_album));
    object.insert(QStringLiteral("artist"), cleanedColumn(track, dbase::COLUMN_artist));
    object.insert(QStringLiteral("title"), cleanedColumn(track, dbase::COLUMN_title));
    object.insert(QStringLiteral("time"), trackTime(track.column(dbase::COLUMN_length)));
    return object;
}

}  // namespace

QString trackTime(const QString& length)
{
    bool isNumber = false;
    const double seconds = length.toDouble(&isNumber);
    // Truncated toward zero; lengths past the range of a day count are not
    // lengths of a track and read as 0.
    const qint64 whole = isNumber && seconds > -1e12 && seconds < 1e12 ? qint64(seconds) : 0;
    return QStringLiteral("%1:%2:%3").arg(twoDigits(whole / 3600), twoDigits((whole / 60) % 60), twoDigits(whole % 60));
}

QByteArray uploadBody(const QString& name, const dj::dbase::TrackList& tracks)
{
    QVariantList pistes;
    for (const dj::dbase::TrackPtr& track : tracks) {
        // A null pointer adds nothing to the list.
        if (track)
            pistes.append(trackObject(*track));
    }
    QVariantMap body;
    body.insert(QStringLiteral("name"), checkIfStringIsUnicodeAndReturnUTF8(name));
    // Counts only the tracks written, which can be fewer than tracks.size().
    body.insert(QStringLiteral("nb_piste"), qlonglong(pistes.size()));
    body.insert(QStringLiteral("is_private"), false);
    body.insert(QStringLiteral("pistes"), pistes);
    bool written = true;  // the body goes out as written
    return QtJson::serialize(body, written);
}

}  // namespace party
}  // namespace dj
