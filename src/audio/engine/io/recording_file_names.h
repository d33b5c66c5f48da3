#pragma once
// The names of the recording files: the numbered files of a master recording
// and the files of the sampler recordings.
#include <QtCore/QDateTime>
#include <QtCore/QString>

namespace dj::audio {

// The recording file name with its extension forced to the format's ("wav"
// for 0, "mp3" for 1; any other format keeps the name as it is).
QString recordingFileNameForFormat(const QString& fileName, int format);

// folder + "/" + the date and time as "yyyy-MM-dd_hh'h'mm'm'ss's'_", the
// counter, the base name of `fileName` (before its first dot) and its suffix.
QString masterRecordingPath(const QString& folder, const QString& fileName, int counter, const QDateTime& at);

// folder + "/rec_<seconds>.wav"; when that file exists,
// "rec_<seconds>_<n>.wav" with the smallest n >= 1 that does not.
QString sampleRecordingPath(const QString& folder, qint64 secondsSinceEpoch);

// Creates (or empties) the file with the permissions 0660; false on failure.
bool createRecordingFile(const QString& path);
// Gives an existing file the permissions 0660.
bool setRecordingPermissions(const QString& path);

}  // namespace dj::audio
