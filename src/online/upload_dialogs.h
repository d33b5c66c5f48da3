#pragma once
// The questions of the recording upload dialog, asked through one provider
// so that a test can answer them: the cover picture's file and the
// information boxes. Without a test's answer, QFileDialog and QMessageBox ask
// the user. GUI thread.
#include <QtCore/QString>

#include <functional>

class QWidget;

namespace dj::online {

class UploadDialogs {
public:
    // An existing file: `caption`, starting in `folder`, `filter`. "" when
    // cancelled.
    using FileQuestion =
        std::function<QString(QWidget* parent, const QString& caption, const QString& folder, const QString& filter)>;
    // An information box `title` / `text` with one button, OK.
    using InfoBox = std::function<void(QWidget* parent, const QString& title, const QString& text)>;

    static QString askFile(QWidget* parent, const QString& caption, const QString& folder, const QString& filter);
    static void inform(QWidget* parent, const QString& title, const QString& text);

    // Replace the askers (an empty function restores Qt's dialogs).
    static void setFileQuestion(FileQuestion question);
    static void setInfoBox(InfoBox box);
};

}  // namespace dj::online
