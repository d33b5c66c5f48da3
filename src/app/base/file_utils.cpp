/*
 * Provides file helpers: well-known folders, deletion with an optional question, moving and
 * copying of files, and listing audio files. Questions go through a runner set with
 * setQuestionRunner; with none set, every question is answered No, so deletes that ask do nothing.
 * A move or copy over an existing destination goes through a temporary file renamed into place.
 * The list versions keep going after a failure and return false if any item failed.
 */
#include "app/base/file_utils.h"

#include "app/base/folders.h"
#include "app/base/universal_separators.h"
#include "library/models/types/supported_files.h"

#include <QtCore/QDebug>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QSet>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryFile>

#include <filesystem>
#include <mutex>
#include <system_error>

namespace {

// Guards the runner; the lock is held only while copying it, so the question itself runs unlocked
// and may call setQuestionRunner.
std::mutex g_runnerMutex;
FileUtils::QuestionRunner g_questionRunner;

bool askYesNo(const QString& title, const QString& text)
{
    FileUtils::QuestionRunner runner;
    {
        std::lock_guard<std::mutex> lock(g_runnerMutex);
        runner = g_questionRunner;
    }
    if (runner)
        return runner(title, text);
    qWarning().noquote() << title << text << "(no one to ask: answered No)";
    return false;
}

bool moveToTrash(const QString& path)
{
    // On failure only a debug line is written and false returned; nothing falls back to a
    // permanent delete.
    if (QFile::moveToTrash(path))
        return true;
    qDebug() << "Error deleting file";
    return false;
}

// The data folder below the application folder; created only in a build tree,
// where the folder is ours to write.
QString applicationSubfolder(const QString& name)
{
    const QString path = dj::get_application_directory() + QLatin1Char('/') + name;
    if (!dj::is_application_directory_installed())
        QDir().mkpath(path);
    return path;
}

bool isSameFile(const QString& a, const QString& b)
{
    // Equal text counts as the same file even if it does not exist; otherwise both must resolve to
    // one canonical path, which is empty for a missing file.
    if (a == b)
        return true;
    const QString ca = QFileInfo(a).canonicalFilePath();
    return !ca.isEmpty() && ca == QFileInfo(b).canonicalFilePath();
}

bool renameOver(const QString& from, const QString& to)
{
    std::error_code error;
    // std::filesystem::rename replaces an existing destination, unlike QFile::rename; the
    // error-code form reports failure without throwing.
    std::filesystem::rename(QFile::encodeName(from).toStdString(), QFile::encodeName(to).toStdString(), error);
    return !error;
}

// Copies `source` to a temporary file in the destination's folder, then
// renames it over `destination`: the destination is either the old file or
// the complete new one.
bool copyThroughTemporary(const QString& source, const QString& destination)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    const QFileInfo target(destination);
    // Created in the destination's folder so the final rename stays on one file system; the six
    // X's become a unique suffix.
    QTemporaryFile out(target.absolutePath() + QLatin1String("/.") + target.fileName() + QLatin1String(".XXXXXX"));
    if (!out.open())
        return false;
    char buffer[64 * 1024];
    for (;;) {
        const qint64 n = in.read(buffer, sizeof buffer);
        // Any early return deletes the temporary file, since auto-removal is still on.
        if (n < 0)
            return false;
        if (n == 0)
            break;
        if (out.write(buffer, n) != n)
            return false;
    }
    if (!out.flush())
        return false;
    // Gives the new file the source's permissions instead of the temporary file's own.
    out.setPermissions(in.permissions());
    out.close();
    if (!renameOver(out.fileName(), destination))
        return false;
    // After the rename the temporary name no longer exists, so auto-removal is turned off before
    // the destructor runs.
    out.setAutoRemove(false);
    return true;
}

bool moveOne(const QString& source, const QString& destination)
{
    // Moving a file onto itself succeeds without touching it.
    if (isSameFile(source, destination))
        return true;
    if (!QFileInfo::exists(destination))
        return QFile::rename(source, destination);
    // Only a regular file may replace an existing destination; a folder source fails here.
    if (!QFileInfo(source).isFile())
        return false;
    // Same file system: an atomic replace. Otherwise copy, then remove.
    if (renameOver(source, destination))
        return true;
    // The source is removed only after the copy succeeded; a failed remove leaves both files and
    // returns false.
    return copyThroughTemporary(source, destination) && QFile::remove(source);
}

bool copyOne(const QString& source, const QString& destination)
{
    if (isSameFile(source, destination))
        return true;
    // Folders and missing sources fail before any temporary file is made.
    if (!QFileInfo(source).isFile())
        return false;
    return copyThroughTemporary(source, destination);
}

void collectAudioFiles(const QString& folder, bool recursive, QSet<QString>& visited, QList<QFileInfo>& result)
{
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    // Canonical paths catch link loops and folders reached twice; a missing folder gives an empty
    // path and is skipped.
    if (canonical.isEmpty() || visited.contains(canonical))
        return;
    visited.insert(canonical);
    const QFileInfoList entries =
        QDir(folder).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name | QDir::DirsLast);
    QStringList subfolders;
    for (const QFileInfo& entry : entries) {
        // Paths are built from the folder as given, not the canonical one, so results keep the
        // caller's spelling.
        const QString path = FileUtils::join(folder, entry.fileName());
        if (entry.isDir())
            subfolders.append(path);
        else if (dj::dbase::isSuppordetExtension(entry.suffix().toLower()))
            result.append(QFileInfo(path));
    }
    if (!recursive)
        return;
    // Subfolders are walked after all of this folder's files, in name order.
    for (const QString& sub : subfolders)
        collectAudioFiles(sub, recursive, visited, result);
}

} // namespace

void FileUtils::setQuestionRunner(QuestionRunner runner)
{
    std::lock_guard<std::mutex> lock(g_runnerMutex);
    g_questionRunner = std::move(runner);
}

QString FileUtils::getAppDir()
{
    return dj::get_application_directory();
}

QString FileUtils::getMyDocumentsDir()
{
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

QString FileUtils::getHomeDir()
{
    return QDir::homePath();
}

QString FileUtils::getMusicDir()
{
    return QStandardPaths::writableLocation(QStandardPaths::MusicLocation);
}

QString FileUtils::getSamplesDir()
{
    return QDir(applicationSubfolder(QStringLiteral("Samples"))).absolutePath();
}

QString FileUtils::getArrangerSamplesDir()
{
    return applicationSubfolder(QStringLiteral("Sequencer Samples"));
}

QString FileUtils::getRecordDir()
{
    // Below the user folder: an installed application folder is read-only, so recordings there would be lost.
    const QString path = dj::get_user_directory() + QLatin1String("/Records");
    QDir().mkpath(path);
    return path;
}

QString FileUtils::getVSTDir()
{
    return dj::get_application_directory() + QLatin1String("/VST Plugins");
}

QString FileUtils::getBassPluginsDir()
{
    return dj::get_application_directory() + QLatin1String("/plugins");
}

bool FileUtils::deleteFile(const QString& path, bool ask)
{
    // Without asking, the file is removed for good; with asking, only a Yes moves it to the trash.
    if (!ask)
        return QFile::remove(path);
    if (!askYesNo(QStringLiteral("Are you sure?"), QStringLiteral("\nDeleting file:\n") + path))
        return false;
    return moveToTrash(path);
}

bool FileUtils::deleteFiles(const QStringList& paths, bool /*ask*/)
{
    // One question covers the whole list.
    const QString text = QStringLiteral("\nDeleting ") + QString::number(paths.size()) + QStringLiteral(" files:\n");
    if (!askYesNo(QStringLiteral("Are you sure?"), text))
        return false;
    bool ok = true;
    for (const QString& path : paths)
        ok = moveToTrash(path) && ok;
    return ok;
}

bool FileUtils::moveFile(const QString& source, const QString& destination)
{
    return moveOne(source, destination);
}

bool FileUtils::copyFile(const QString& source, const QString& destination)
{
    return copyOne(source, destination);
}

bool FileUtils::moveFiles(const QStringList& paths, const QString& folder)
{
    bool ok = true;
    // `folder` is joined by plain concatenation, so it must end with a separator; e.g. "/music"
    // and "a.mp3" give "/musica.mp3".
    for (const QString& path : paths)
        ok = moveOne(path, folder + QFileInfo(path).fileName()) && ok;
    return ok;
}

bool FileUtils::copyFiles(const QStringList& paths, const QString& folder)
{
    bool ok = true;
    for (const QString& path : paths)
        ok = copyOne(path, folder + QFileInfo(path).fileName()) && ok;
    return ok;
}

QString FileUtils::join(const QString& first, const QString& second)
{
    // An absolute second part is returned as it is, without separator conversion.
    if (second.startsWith(QLatin1Char('/')))
        return second;
    QString joined = first;
    // A "/" is added only when `first` lacks one, e.g. "/music" and "a.mp3" give "/music/a.mp3".
    if (!joined.endsWith(QLatin1Char('/')))
        joined += QLatin1Char('/');
    return dj::toUniversalSeparators(joined + second);
}

QList<QFileInfo> FileUtils::getFilesInDir(const QString& folder, bool recursive)
{
    QList<QFileInfo> result;
    // One visited set serves the whole walk, so a folder reached through two links is listed once.
    QSet<QString> visited;
    collectAudioFiles(folder, recursive, visited, result);
    return result;
}
