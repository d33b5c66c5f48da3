#pragma once
// The folder and file questions of the browser's track operations, asked
// through one provider so that a test can answer them. Without a test's
// answer, QFileDialog asks the user. GUI thread.
#include <QtCore/QString>

#include <functional>

namespace dj::view {

class TrackFileDialogs {
public:
    // A folder for a copy or a move: `caption`, starting in `startFolder`,
    // folders only, symbolic links kept. "" when cancelled.
    using FolderQuestion = std::function<QString(const QString& caption, const QString& startFolder)>;
    // An existing file for a relocation: `filter`, starting in
    // `startFolder`. "" when cancelled.
    using FileQuestion = std::function<QString(const QString& filter, const QString& startFolder)>;

    static QString askFolder(const QString& caption, const QString& startFolder);
    static QString askFile(const QString& filter, const QString& startFolder);

    // Replace the askers (an empty function restores QFileDialog).
    static void setFolderQuestion(FolderQuestion question);
    static void setFileQuestion(FileQuestion question);
};

}  // namespace dj::view
