/*
 * Builds tracks with set columns, writes test files, gives each test a temporary folder under HOME
 * and captures Qt log messages. MessageCapture swaps in a static handler that appends every
 * message to one process-wide list, and warnings to a second one. A capture clears both lists when
 * it is built and restores the previous handler when it goes away. Because the lists are static,
 * every live capture shares them.
 */
#pragma once
// Tracks, files and captured debug lines for the playlist file tests.
#include "library/db/track/track.h"
#include "support/file_bytes.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QStringList>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

namespace playlist_test {

// A track with the given Absolute Path, Title and Length texts.
inline dj::dbase::TrackPtr makeTrack(const QString& path, const QString& title = QString(),
                                     const QString& length = QString())
{
    auto track = dj::dbase::TrackPtr::create(false);
    // All three columns are set even when title or length is empty, so an empty text stays an
    // empty column value.
    track->setColumns({{dj::dbase::COLUMN_absolute_path, path},
                       {dj::dbase::COLUMN_title, title},
                       {dj::dbase::COLUMN_length, length}});
    return track;
}

using orvane::test::fileBytes;

inline void writeBytes(const QString& path, const QByteArray& bytes)
{
    // Parent folders are made first, so a path in a folder that does not exist yet can still be
    // written. A failing ASSERT_TRUE here returns only from this helper, not from the calling
    // test.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // Truncate lets shorter new content replace a longer old file without leaving its tail behind.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    file.write(bytes);
}

// A fresh folder in the test's HOME.
class PlaylistFolder : public ::testing::Test {
protected:
    QString file(const QString& name) const { return m_folder.path() + QLatin1Char('/') + name; }
    QString folder() const { return m_folder.path(); }

private:
    // The XXXXXX is replaced by a unique suffix. QTemporaryDir removes the folder with the
    // fixture.
    QTemporaryDir m_folder{QDir::homePath() + QStringLiteral("/playlists-XXXXXX")};
};

// Debug and warning lines written while it lives.
class MessageCapture {
public:
    MessageCapture()
    {
        // Clearing here means each capture starts empty, and lines captured earlier are lost.
        lines().clear();
        warningLines().clear();
        // The old handler is kept only to reinstall it. record does not forward, so captured
        // messages do not reach the normal output.
        m_previous = qInstallMessageHandler(&MessageCapture::record);
    }
    ~MessageCapture() { qInstallMessageHandler(m_previous); }
    MessageCapture(const MessageCapture&) = delete;
    MessageCapture& operator=(const MessageCapture&) = delete;

    static QStringList& lines()
    {
        static QStringList captured;
        return captured;
    }
    // Returns a copy, so the caller's list does not change with later messages.
    static QStringList warnings()
    {
        return warningLines();
    }

private:
    static QStringList& warningLines()
    {
        static QStringList captured;
        return captured;
    }
    static void record(QtMsgType type, const QMessageLogContext&, const QString& text)
    {
        lines().append(text);
        // Only QtWarningMsg goes into warnings; debug, info and critical messages appear only in
        // lines().
        if (type == QtWarningMsg)
            warningLines().append(text);
    }
    QtMessageHandler m_previous = nullptr;
};

} // namespace playlist_test
