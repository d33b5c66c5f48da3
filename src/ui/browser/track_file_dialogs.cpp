/*
 * Sends the browser's folder and file questions either to a function a test has set or to
 * QFileDialog. Each question keeps its asker in a function-local static, created on first use,
 * which the setters replace. An empty function falls back to the dialog.
 */
#include "ui/browser/track_file_dialogs.h"

#include <QtWidgets/QFileDialog>

namespace dj::view {

namespace {

TrackFileDialogs::FolderQuestion& folderQuestion()
{
    static TrackFileDialogs::FolderQuestion question;
    return question;
}

TrackFileDialogs::FileQuestion& fileQuestion()
{
    static TrackFileDialogs::FileQuestion question;
    return question;
}

}  // namespace

QString TrackFileDialogs::askFolder(const QString& caption, const QString& startFolder)
{
    if (folderQuestion())
        return folderQuestion()(caption, startFolder);
    return QFileDialog::getExistingDirectory(nullptr, caption, startFolder,
                                             QFileDialog::ShowDirsOnly | QFileDialog::DontResolveSymlinks);
}

QString TrackFileDialogs::askFile(const QString& filter, const QString& startFolder)
{
    if (fileQuestion())
        return fileQuestion()(filter, startFolder);
    // A dialog object, not the static getter, so the filter, mode and folder are set before exec.
    // A cancel or no selection gives an empty string.
    QFileDialog dialog(nullptr, QString(), QString(), QString());
    dialog.setNameFilter(filter);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setDirectory(startFolder);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().constFirst();
}

void TrackFileDialogs::setFolderQuestion(FolderQuestion question) { folderQuestion() = std::move(question); }

void TrackFileDialogs::setFileQuestion(FileQuestion question) { fileQuestion() = std::move(question); }

}  // namespace dj::view
