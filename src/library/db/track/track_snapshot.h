#pragma once
// Every stored field of a track, copied in one step (Track::snapshot()), so
// that the database save and the playlist writers see one consistent state.
#include "app/vocabulary/vocabulary.h"
#include "audio/engine/types/audio_cue.h"

#include <QtCore/QMap>
#include <QtCore/QString>
#include <QtCore/QVector>

#include <array>

namespace dj::dbase {

// `text` as stored in a removable volume's own database: for a relative
// track every occurrence of `drive` replaced by "#" (case-sensitive). An
// empty drive leaves the text unchanged.
QString storedPathForm(const QString& text, const QString& drive, bool pathIsRelative);

struct TrackSnapshot {
    std::array<QString, ColumnCount> columns;
    std::array<qint64, ColumnCount> sortValues{};
    QVector<double> beats;
    int timeSignature = 0;
    double bpmOffset = 0.0;
    QMap<int, AudioCue> cues;
    float maxValGain = -9999.0f;
    bool tagsRead = false;
    bool tagsLoaded = false;
    bool deletePending = false;
    bool analyzed = false;
    bool isSample = false;
    bool isRecording = false;
    bool inDatabase = false;
    bool pathIsRelative = false;
    QString newPath;

    QString column(int k) const;
    // The stored forms of Absolute Path, File Path, Drive and Coverimage.
    QString absolutepath_2_db() const;
    QString filepath_2_db() const;
    QString drive_2_db() const;
    QString coverimage_2_db() const;

private:
    QString storedColumn(int k) const;
};

} // namespace dj::dbase
