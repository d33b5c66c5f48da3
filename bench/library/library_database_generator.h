/*
 * Everything is written inside one BEGIN, using three prepared inserts that are bound again for
 * each track. They go into tracks, trackBeats and trackCues, and the beat and cue rows name their
 * track by its absolute path. The loop stops at the first failed statement, and the transaction
 * then ends with COMMIT or ROLLBACK.
 */
#pragma once
// Fills a library database that has the current schema with generated
// tracks, for the library benchmarks: every track with a beat row, a quarter
// of them with 1 to 8 cues, lengths of 120 to 600 s, tempos of 80 to 175 BPM
// and texts from word lists (some not ASCII). Written with plain SQL in one
// transaction; the same count and seed give the same rows.
#include <QtCore/QRandomGenerator>
#include <QtCore/QStringList>
#include <QtCore/QVariant>
#include <QtSql/QSqlDatabase>
#include <QtSql/QSqlQuery>

namespace orvane::bench {

// False when a statement failed.
inline bool fillLibraryDatabase(QSqlDatabase& db, int tracks, quint32 seed = 40)
{
    static const QStringList artists = {
        QStringLiteral("Beyoncé"),       QStringLiteral("Sigur Rós"),     QStringLiteral("Ólafur Arnalds"),
        QStringLiteral("Мумий Тролль"),  QStringLiteral("坂本龍一"),       QStringLiteral("Daft Punk"),
        QStringLiteral("Röyksopp"),      QStringLiteral("Carl Cox"),      QStringLiteral("Nina Kraviz"),
        QStringLiteral("Amélie Lens"),   QStringLiteral("Solomun"),       QStringLiteral("The Chemical Brothers"),
    };
    static const QStringList words = {
        QStringLiteral("Night"), QStringLiteral("Drive"),  QStringLiteral("Über"),   QStringLiteral("Echo"),
        QStringLiteral("Sol"),   QStringLiteral("Groove"), QStringLiteral("Señal"),  QStringLiteral("Pulse"),
        QStringLiteral("Rain"),  QStringLiteral("Ø"),      QStringLiteral("Dance"),  QStringLiteral("Light"),
    };
    static const QStringList genres = {QStringLiteral("House"), QStringLiteral("Techno"), QStringLiteral("Trance"),
                                       QStringLiteral("Drum & Bass"), QStringLiteral("Disco"), QStringLiteral("Ambient")};
    QRandomGenerator random(seed);
    // Draws an index uniformly from 0 to size − 1 of the given list.
    auto pick = [&random](const QStringList& list) { return list.at(int(random.bounded(quint32(list.size())))); };
    QSqlQuery statement(db);
    // The single transaction keeps every insert from being committed on its own.
    if (!statement.exec(QStringLiteral("BEGIN")))
        return false;
    QSqlQuery track(db);
    // Only 16 columns take bound values; the rest are fixed literals.
    track.prepare(QStringLiteral(
        "INSERT INTO tracks (album, albumartist, artist, bitrate, comment, composer, coverimage, title, bpm, "
        "max_val_gain, tracknumber, drive, filepath, filename, absolutepath, filetype, key, genre, filesize, length, "
        "rating, filedate, year, playcount, first_played, last_played, first_seen, tags_read) "
        "VALUES (?, ?, ?, 320, '', '', '', ?, ?, ?, ?, '/home/dj/', ?, ?, ?, 'mp3', ?, ?, ?, ?, 0, "
        "'2024-03-01T10:00:00', ?, ?, '', '', '2024-03-01T10:00:00', 1)"));
    QSqlQuery beat(db);
    beat.prepare(QStringLiteral("INSERT INTO trackBeats (trackId, beatpos, timesignature, bpmoffset) VALUES (?, ?, 4, ?)"));
    QSqlQuery cue(db);
    cue.prepare(QStringLiteral("INSERT INTO trackCues (trackId, cuename, cuenumber, cuepos) VALUES (?, ?, ?, ?)"));
    bool ok = true;
    // Because ok is part of the loop condition, a failed insert ends the generation at once.
    for (int i = 0; i < tracks && ok; ++i) {
        const QString artist = pick(artists);
        const QString album = pick(words) + QLatin1Char(' ') + pick(words);
        const QString title = pick(words) + QLatin1Char(' ') + pick(words) + QStringLiteral(" (%1 Mix)").arg(pick(words));
        const QString folder = QStringLiteral("/home/dj/Music/%1/%2").arg(artist, album);
        // The name is the two-digit track number, then the title, then the index i, so names stay
        // unique when titles repeat; for example, i = 25 gives "06 <title> 25.mp3".
        const QString name = QStringLiteral("%1 %2 %3.mp3").arg(i % 20 + 1, 2, 10, QLatin1Char('0')).arg(title).arg(i);
        const QString path = folder + QLatin1Char('/') + name;
        // bounded(950) gives 0 to 949, so bpm runs from 80.0 to 174.9 in steps of 0.1.
        const double bpm = 80.0 + random.bounded(950) / 10.0;
        const double length = 120.0 + random.bounded(480.0);
        // The order must match the 16 placeholders above. The gain lies in [−14, −6), the key in
        // 0–23, the year in 1990–2024 and the play count in 0–29. The file size is length ×
        // 40,000, so a 300 s track gets 12,000,000.
        for (const QVariant& v : {QVariant(album), QVariant(artist), QVariant(artist), QVariant(title), QVariant(bpm),
                                  QVariant(-14.0 + random.bounded(8.0)), QVariant(i % 20 + 1), QVariant(folder),
                                  QVariant(name), QVariant(path), QVariant(int(random.bounded(24))),
                                  QVariant(pick(genres)), QVariant(int(length * 40000)), QVariant(length),
                                  QVariant(1990 + int(random.bounded(35))), QVariant(int(random.bounded(30)))})
            track.addBindValue(v);
        ok = track.exec();
        beat.addBindValue(path);
        // The first beat falls within one beat period; at 120 BPM that is under 0.5 s.
        beat.addBindValue(random.bounded(60.0 / bpm));
        beat.addBindValue(0.0);
        ok = ok && beat.exec();
        // Tracks whose index is a multiple of 4 (0, 4, 8, …) get 1 to 8 cues, and the rest get
        // none.
        const int cues = i % 4 == 0 ? 1 + int(random.bounded(8)) : 0;
        for (int c = 1; c <= cues && ok; ++c) {
            cue.addBindValue(path);
            cue.addBindValue(QStringLiteral("Cue %1").arg(c));
            cue.addBindValue(c);
            cue.addBindValue(random.bounded(length));
            ok = cue.exec();
        }
    }
    // A rollback always returns false, and so does a failed COMMIT.
    return statement.exec(QString::fromLatin1(ok ? "COMMIT" : "ROLLBACK")) && ok;
}

} // namespace orvane::bench
