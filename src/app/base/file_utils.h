#pragma once
// Static file functions: folder names, deleting (after asking, into the
// Trash), moving and copying files and lists of files, listing audio files.
// Callable from any thread, except the asking deletes, which show a modal
// box and belong to the GUI thread.
#include <QtCore/QFileInfo>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <functional>

class FileUtils {
public:
    FileUtils() {}

    // Shows a Yes/No question (title, text); true when the answer is Yes.
    using QuestionRunner = std::function<bool(const QString& title, const QString& text)>;
    // Sets who answers the question: the program entry installs a box
    // (app_core's install_message_boxes()), tests their own. Without a
    // runner the answer is No, with a warning line.
    static void setQuestionRunner(QuestionRunner runner);

    static QString getAppDir();
    static QString getMyDocumentsDir();
    static QString getHomeDir();
    static QString getMusicDir();
    // application data folder + "/Samples"; created only in a build tree.
    static QString getSamplesDir();
    // application data folder + "/Sequencer Samples"; created only in a build tree.
    static QString getArrangerSamplesDir();
    // user folder + "/Records", created when missing.
    static QString getRecordDir();
    // application folder + "/VST Plugins", not created.
    static QString getVSTDir();
    // application folder + "/plugins", not created.
    static QString getBassPluginsDir();

    // Without asking: removes the file. With asking: after a Yes, moves it to
    // the Trash. False when declined or when it fails.
    static bool deleteFile(const QString& path, bool ask);
    // Always asks once for the whole list; after a Yes, moves each file to
    // the Trash. False when declined or when any move failed.
    static bool deleteFiles(const QStringList& paths, bool ask);

    // Move or copy `source` to `destination`. The same file (also under
    // another path) is left alone and counts as success. An existing
    // destination is replaced only once the new file is complete.
    static bool moveFile(const QString& source, const QString& destination);
    static bool copyFile(const QString& source, const QString& destination);
    // Each path to `folder` + its file name (`folder` ends with a separator);
    // every path is tried; false when any failed.
    // A path already in `folder` is left alone: removing the destination first would delete the file itself.
    static bool moveFiles(const QStringList& paths, const QString& folder);
    static bool copyFiles(const QStringList& paths, const QString& folder);

    // `second` when it is absolute, else the two joined by one "/", with
    // backslashes turned into "/".
    static QString join(const QString& first, const QString& second);
    // The folder's entries sorted by name with folders last, kept when their
    // lower-cased suffix is a supported audio suffix; with `recursive`, the
    // accepted files of the sub-folders too.
    static QList<QFileInfo> getFilesInDir(const QString& folder, bool recursive);
};
