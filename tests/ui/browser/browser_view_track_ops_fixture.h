#pragma once
// The browser in the skin's test window over real files in the test's HOME
// and a real library, for the track menu's file actions: audio files with
// tracks (some stored with cues and a beat grid), rows shown and selected,
// the folder and file questions and the delete question answered by the
// test, the actions that reach the window, the saves the worker writes, and
// a second library object opened on the same database.
#include "ui/browser/browser_view.h"

#include "track_list_view_fixture.h"
#include "test_browser.h"

#include "ui/browser/explorer_tree_view.h"
#include "ui/browser/track_file_dialogs.h"
#include "ui/support/skin_test_window.h"

#include "app/base/app_settings.h"
#include "app/base/file_utils.h"
#include "library/db/covers/cover_image_manager.h"
#include "library/db/save_to_database_thread.h"
#include "library/models/browser_model.h"

#include "app/base/folders.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QItemSelectionModel>
#include <QtCore/QSignalBlocker>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <memory>

namespace browser_test {

inline std::atomic<int> g_tracksWritten{0};

inline void countWrittenTracks(dj::dbase::SaveToDatabaseThread*, dj::dbase::SaveToDatabaseThread::HookPoint point,
                               const TrackPtr&)
{
    if (point == dj::dbase::SaveToDatabaseThread::HookPoint::Written)
        ++g_tracksWritten;
}

// A file or folder that nobody may change: read-only for a user, immutable
// for root (who writes into read-only files and folders all the same). False
// when the file system refuses.
inline bool lockPath(const QString& path, bool locked)
{
    if (::geteuid() != 0) {
        const auto writable = QFileDevice::WriteOwner | QFileDevice::WriteUser;
        const auto permissions = QFile::permissions(path);
        return QFile::setPermissions(path, locked ? permissions & ~writable : permissions | writable);
    }
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK);
    if (fd < 0)
        return false;
    int flags = 0;
    bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    flags = locked ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
    done = done && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    ::close(fd);
    return done;
}

class BrowserTrackOpsTest : public TrackListViewTest {
protected:
    void SetUp() override
    {
        TrackListViewTest::SetUp();
        g_tracksWritten = 0;
        dj::dbase::SaveToDatabaseThread::setHook(countWrittenTracks);
        dj::CoverImageManager::getInstance()->resetForTests();
        for (const QString& folder : {musicFolder(), otherFolder(), dj::get_user_directory() + QStringLiteral("/Playlist"),
                                      QFileInfo(trashFolder()).absolutePath()}) {
            QDir(folder).removeRecursively();
            QDir().mkpath(folder);
        }
        // Tags are written unless a test says otherwise.
        savedBrowserSettings = dj::global_settings.browser.get();
        dj::cfg_browser settings = savedBrowserSettings;
        settings.write_tags = true;
        dj::global_settings.browser.set(settings);
        window = std::make_unique<orvane::test::views::SkinTestWindow>();
        FileUtils::setQuestionRunner([this](const QString& title, const QString& text) {
            questions << title + QLatin1Char('|') + text;
            return answerYes;
        });
        dj::view::TrackFileDialogs::setFolderQuestion([this](const QString& caption, const QString& start) {
            folderQuestions << caption + QLatin1Char('|') + start;
            return folderAnswer;
        });
        dj::view::TrackFileDialogs::setFileQuestion([this](const QString& filter, const QString& start) {
            fileQuestions << filter + QLatin1Char('|') + start;
            return fileAnswer;
        });
    }
    void TearDown() override
    {
        for (const QString& path : lockedPaths)
            lockPath(path, false);
        window.reset();
        FileUtils::setQuestionRunner({});
        dj::view::TrackFileDialogs::setFolderQuestion({});
        dj::view::TrackFileDialogs::setFileQuestion({});
        dj::dbase::SaveToDatabaseThread::setHook(nullptr);
        dj::global_settings.learn_mode = false;
        dj::global_settings.browser.set(savedBrowserSettings);
        TrackListViewTest::TearDown();
        dj::CoverImageManager::getInstance()->resetForTests();
    }

    static QString musicFolder() { return QDir::homePath() + QStringLiteral("/music"); }
    static QString otherFolder() { return QDir::homePath() + QStringLiteral("/crate"); }
    static QString trashFolder() { return qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/Trash/files"); }

    // A short PCM WAV (TagLib writes an ID3v2 chunk into it).
    static void writeWav(const QString& path)
    {
        const quint32 dataBytes = 4410 * 4;
        QByteArray bytes("RIFF");
        auto le32 = [&bytes](quint32 v) { bytes.append(reinterpret_cast<const char*>(&v), 4); };
        auto le16 = [&bytes](quint16 v) { bytes.append(reinterpret_cast<const char*>(&v), 2); };
        le32(36 + dataBytes);
        bytes += "WAVEfmt ";
        le32(16);
        le16(1);
        le16(2);
        le32(44100);
        le32(44100 * 4);
        le16(4);
        le16(16);
        bytes += "data";
        le32(dataBytes);
        bytes.append(QByteArray(int(dataBytes), '\0'));
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
        file.write(bytes);
    }
    static QByteArray bytesOf(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // A track of the library for a new WAV file `name`.wav in `folder`, titled
    // `name`, 100 s long, played 7 times; stored: saved now with 3 cues and a beat grid.
    static TrackPtr fileTrack(const QString& name, bool stored = false, const QString& folder = musicFolder())
    {
        const QString path = folder + QLatin1Char('/') + name + QStringLiteral(".wav");
        writeWav(path);
        auto track = TrackPtr::create(QFileInfo(path), false, false);
        track->setColumn(COLUMN_title, name);
        track->setColumns({{COLUMN_play_count, QStringLiteral("7")}, {COLUMN_length, QStringLiteral("100")}});
        if (stored) {
            for (int n = 1; n <= 3; ++n) {
                dj::AudioCue cue;
                cue.file = path;
                cue.number = n;
                cue.seconds = n * 0.25;
                cue.name = QStringLiteral("cue %1").arg(n);
                track->setCue(cue);
            }
            track->setBeatGrid({0.05}, 4, 0.01);
        }
        library()->m_allTracksInsert(path, track);
        if (stored) {
            library()->SaveTrackToDB(track);
            EXPECT_TRUE(track->IsTrackInDB());
        }
        return track;
    }
    static TrackList fileTracks(int count, bool stored = false)
    {
        TrackList tracks;
        for (int n = 0; n < count; ++n)
            tracks.append(fileTrack(QStringLiteral("Song %1").arg(n), stored));
        return tracks;
    }

    // A browser on the channel of `channelField` in the shown window.
    dj::view::browser_view* makeBrowser(const QString& channelField = QStringLiteral("default"))
    {
        if (!window)
            window = std::make_unique<orvane::test::views::SkinTestWindow>();
        auto* browser = makeTestBrowser(window.get(), testBrowserDescriptor(channelField));
        EXPECT_TRUE(showTestBrowserAt(window.get(), browser, 1200, 600));
        return browser;
    }
    // The tracks as the table's rows, the rows selected in this order, the
    // first of them current.
    static void showAndSelect(dj::view::browser_view* browser, const TrackList& tracks, const QList<int>& rows)
    {
        library()->setTrackList(0, tracks);
        EXPECT_TRUE(QTest::qWaitFor([&] { return browser->table()->model()->rowCount() == tracks.size(); }, 120000));
        EXPECT_EQ(browser->table()->model()->rowCount(), tracks.size());
        select(browser, rows);
    }
    static void select(dj::view::browser_view* browser, const QList<int>& rows)
    {
        dj::view::TrackListView* table = browser->table();
        table->clearSelection();
        for (const int row : rows)
            table->selectionModel()->select(table->model()->index(row, 0),
                                            QItemSelectionModel::Select | QItemSelectionModel::Rows);
        if (!rows.isEmpty())
            table->selectionModel()->setCurrentIndex(table->model()->index(rows.first(), 0),
                                                     QItemSelectionModel::NoUpdate);
    }
    static QList<int> selectedRowsOf(dj::view::browser_view* browser)
    {
        QList<int> rows;
        for (const QModelIndex& index : browser->table()->selectionModel()->selectedRows())
            rows.append(index.row());
        std::sort(rows.begin(), rows.end());
        return rows;
    }
    static TrackList rowsOf(dj::view::browser_view* browser)
    {
        TrackList tracks;
        QAbstractItemModel* model = browser->table()->model();
        for (int row = 0; row < model->rowCount(); ++row)
            tracks.append(model->index(row, 0).data(SearchTableModel::TrackRole).value<TrackPtr>());
        return tracks;
    }

    // A playlist-file node for a new M3U file listing the tracks, made the
    // tree's current node quietly (the table keeps what the test shows).
    static QString showPlaylistNode(dj::view::browser_view* browser, const TrackList& tracks)
    {
        const QString path = dj::get_user_directory() + QStringLiteral("/Playlist/Set.m3u");
        QByteArray text("#EXTM3U\n");
        for (const TrackPtr& track : tracks)
            text += track->column(COLUMN_absolute_path).toUtf8() + '\n';
        QDir().mkpath(QFileInfo(path).absolutePath());
        library_db_test::writeFileBytes(path, text);
        dj::dbase::BrowserModel* model = browser->tree()->browserModel();
        const QModelIndex playlists = model->index(model->GetRowForNodeName(QStringLiteral("Playlists")), 0);
        const QModelIndex node = model->AppendNewPlaylistFile(path, playlists);
        const QSignalBlocker quiet(browser->tree()->selectionModel());
        browser->tree()->setCurrentIndex(node);
        EXPECT_EQ(browser->tree()->GetCurrentCategory(), int(dj::dbase::CATEGORY_playlist_file));
        return path;
    }
    // The paths a playlist file lists.
    static QStringList playlistPaths(const QString& path)
    {
        QStringList paths;
        for (const QString& line : QString::fromUtf8(bytesOf(path)).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            if (!line.startsWith(QLatin1Char('#')))
                paths << line;
        return paths;
    }

    // The actions of this kind that reached the window.
    std::vector<orvane::test::views::SkinTestWindow::Received> received(dj::UIActionEnum action) const
    {
        return receivedBy(*window, action);
    }
    QStringList errorTexts() const
    {
        QStringList texts;
        for (const auto& r : received(dj::ACTION_browser_error))
            texts << r.value.text;
        return texts;
    }

    // Every queued save written.
    static void settleSaves()
    {
        EXPECT_TRUE(QTest::qWaitFor([&] { return library()->savesSettled(); }, 120000));
    }
    // Once every save is written: the browser gone, a second library object
    // on the same database, its tracks read from it.
    void restartLibrary()
    {
        settleSaves();
        window.reset();
        HPlaylistDatabase::Cleanup(nullptr, nullptr);
        library()->LoadDatabase(library_db_test::mainFile());
        library()->LoadTracksFromDb(nullptr, nullptr);
    }
    // The track of the path as the second library object reads it.
    TrackPtr storedTrackAt(const QString& path)
    {
        restartLibrary();
        return library()->m_allTracksValue(path);
    }
    static int storedTrackRows() { return library_db_test::value(library()->MainDatabasePtr(), QStringLiteral("SELECT count(*) FROM tracks")).toInt(); }

    // Locks the file or folder for this test (unlocked at its end).
    bool lock(const QString& path)
    {
        if (!lockPath(path, true))
            return false;
        lockedPaths << path;
        return true;
    }

    std::unique_ptr<orvane::test::views::SkinTestWindow> window;
    QStringList questions;
    bool answerYes = true;
    QStringList folderQuestions;
    QString folderAnswer;
    QStringList fileQuestions;
    QString fileAnswer;
    QStringList lockedPaths;
    dj::cfg_browser savedBrowserSettings;
};

}  // namespace browser_test
