// The play history export from the "History" node: the file's exact bytes
// over a real library, read back with the playlist reader, its name from
// the answered dialog, a replaced earlier export, and failures shown in a
// box while an earlier file stays whole.
#include "explorer_tree_view_fixture.h"

#include "ui/browser/history_export.h"
#include "ui/support/views_bench.h"

#include "support/file_size_limit.h"

#include "library/db/playlist_database.h"
#include "library/db/track/track_dates.h"
#include "library/playlists/hostile_entries.h"
#include "library/playlists/m3u_playlist.h"

#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMessageBox>

#include <QtCore/QTemporaryDir>

#include <optional>

#include <unistd.h>

namespace explorer_tree_test {
namespace {

using dj::dbase::TrackPtr;
using orvane::test::views::answerNextModal;
using orvane::test::views::pressButton;

class HistoryExport : public ExplorerTreeViewTest {
protected:
    void SetUp() override
    {
        ExplorerTreeViewTest::SetUp();
        makeTree();
    }
    // A library track; `played` empty for a track never played.
    static TrackPtr track(const QString& file, const QString& artist, const QString& title, const QString& length,
                          const QDateTime& played)
    {
        const QString path = QDir::homePath() + QStringLiteral("/music/") + file;
        auto track = TrackPtr::create(true);
        track->setColumn(dj::dbase::COLUMN_title, title);
        track->setColumn(dj::dbase::COLUMN_artist, artist);
        track->setColumn(dj::dbase::COLUMN_length, length);
        track->setColumn(dj::dbase::COLUMN_absolute_path, path);
        if (played.isValid())
            track->setColumn(dj::dbase::COLUMN_last_played, dj::dbase::trackDateText(played));
        library()->m_allTracksInsert(path, track);
        return track;
    }
    static QByteArray record(const TrackPtr& t, const QByteArray& extinf)
    {
        return "\n#EXTINF:" + extinf + "\n" + t->column(dj::dbase::COLUMN_absolute_path).toUtf8() + "\n";
    }
    // Runs the export with `typed` in the name dialog; the text of a box
    // shown afterwards, if any.
    std::optional<QString> exportAs(const QString& typed)
    {
        std::optional<QString> boxText;
        answerNextModal([&, typed](QWidget* dialog) {
            auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("nameEdit"));
            ASSERT_NE(edit, nullptr);
            edit->setText(typed);
            EXPECT_TRUE(pressButton(dialog, QStringLiteral("Ok")));
            if (expectBox) {
                answerNextModal([&](QWidget* box) {
                    auto* message = qobject_cast<QMessageBox*>(box);
                    boxText = message ? message->text() : QString();
                    box->close();
                });
            }
        });
        tree->ExportHistoryM3U();
        return boxText;
    }
    static QString target(const QString& name) { return dj::get_user_directory() + QLatin1Char('/') + name; }

    bool expectBox = false;
};

TEST_F(HistoryExport, FileHoldsThePlayedTracksByteForByte)
{
    const QString name = QStringLiteral("history.m3u");
    // Nothing played yet: the header alone.
    EXPECT_EQ(exportAs(QString()), std::nullopt);  // an empty name gives the default
    EXPECT_EQ(readFileBytes(target(name)), QByteArray("#EXTM3U\n"));

    const QDateTime now = QDateTime::currentDateTime();
    const TrackPtr accented = track(QStringLiteral("a.mp3"), QStringLiteral("Aur\u00e9lie"), QStringLiteral("Opener"),
                                    QStringLiteral("245.9"), now.addDays(-3));
    const TrackPtr broken = track(QStringLiteral("b.mp3"), QStringLiteral("Two\r\nLines"), QStringLiteral("Line\none"),
                                  QString(), now.addYears(-2));
    track(QStringLiteral("future.mp3"), QStringLiteral("Clock"), QStringLiteral("Ahead"), QStringLiteral("100"),
          now.addDays(2));
    track(QStringLiteral("never.mp3"), QStringLiteral("Nobody"), QStringLiteral("Unplayed"), QStringLiteral("100"),
          QDateTime());
    const QByteArray first = record(accented, "245, Aur\xc3\xa9lie - Opener");
    const QByteArray second = record(broken, "0, Two  Lines - Line one");

    // The second export replaces the first, in a user folder made again.
    QDir(dj::get_user_directory()).removeRecursively();
    EXPECT_EQ(exportAs(name), std::nullopt);
    const QByteArray bytes = readFileBytes(target(name));
    EXPECT_TRUE(bytes == "#EXTM3U\n" + first + second || bytes == "#EXTM3U\n" + second + first) << bytes.toStdString();

    // The playlist reader finds the played tracks' paths and nothing else.
    dj::dbase::M3UPlaylist reader{QFileInfo(target(name))};
    QStringList paths = reader.GetTracksPaths();
    paths.sort();
    EXPECT_EQ(paths, (QStringList{accented->column(dj::dbase::COLUMN_absolute_path),
                                  broken->column(dj::dbase::COLUMN_absolute_path)}));
}

TEST_F(HistoryExport, FailedWriteIsShownAndKeepsTheEarlierFile)
{
    const QDateTime now = QDateTime::currentDateTime();
    for (int n = 0; n < 40; ++n)
        track(QStringLiteral("t%1.mp3").arg(n), QStringLiteral("Artist"), QStringLiteral("Title %1").arg(n),
              QStringLiteral("200"), now.addSecs(-60 * n));
    const QString earlier = target(QStringLiteral("gig.m3u"));
    writeFileBytes(earlier, "#EXTM3U\nearlier\n");
    expectBox = true;

    {
        // A full disk: the write stops short.
        const orvane::test::FileSizeLimit limit(256);
        ASSERT_TRUE(limit.active());
        const std::optional<QString> box = exportAs(QStringLiteral("gig"));
        ASSERT_TRUE(box.has_value());
        EXPECT_TRUE(box->contains(QStringLiteral("gig.m3u"))) << box->toStdString();
    }
    EXPECT_EQ(readFileBytes(earlier), QByteArray("#EXTM3U\nearlier\n"));

    if (::geteuid() != 0) {  // root writes into a read-only folder all the same
        const QString folder = dj::get_user_directory();
        ASSERT_TRUE(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        const std::optional<QString> box = exportAs(QStringLiteral("gig"));
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        ASSERT_TRUE(box.has_value());
        EXPECT_TRUE(box->contains(QStringLiteral("gig.m3u")));
        EXPECT_EQ(readFileBytes(earlier), QByteArray("#EXTM3U\nearlier\n"));
    }

    // A cancelled dialog writes nothing.
    expectBox = false;
    const QStringList files = QDir(dj::get_user_directory()).entryList(QDir::Files);
    answerNextModal([](QWidget* dialog) { EXPECT_TRUE(pressButton(dialog, QStringLiteral("Cancel"))); });
    tree->ExportHistoryM3U();
    EXPECT_EQ(readFileBytes(earlier), QByteArray("#EXTM3U\nearlier\n"));
    EXPECT_EQ(QDir(dj::get_user_directory()).entryList(QDir::Files), files);
}

TEST(HistoryExportEntries, HostileTitlesAndPathsComeBackWhole)
{
    // Each hostile entry is followed by an ordinary one: a NUL that cut the
    // file or a line break that split a path would lose or add entries.
    const QTemporaryDir folder;
    const QString path = folder.path() + QStringLiteral("/history.m3u");
    const dj::dbase::TrackList tracks = playlist_test::hostileTracks();
    for (const TrackPtr& track : tracks)
        track->setColumn(dj::dbase::COLUMN_artist, playlist_test::withNul("DJ", "\r\nX\x07"));
    ASSERT_EQ(dj::view::writeHistoryFile(path, dj::view::historyM3uBytes(tracks)), QString());
    const QByteArray bytes = readFileBytes(path);
    EXPECT_FALSE(bytes.contains('\0'));
    EXPECT_FALSE(bytes.contains('\r'));

    QStringList titles;
    const QByteArray marker("#EXTINF:61, DJ  X - ");
    for (const QByteArray& line : bytes.split('\n')) {
        if (line.startsWith(marker))
            titles.append(QString::fromUtf8(line.mid(marker.size())));
    }
    EXPECT_EQ(titles, playlist_test::hostileTitlesWritten());
    EXPECT_EQ(dj::dbase::M3UPlaylist(QFileInfo(path)).GetTracksPaths(), playlist_test::hostilePathsRead(folder.path()));
}

}  // namespace
}  // namespace explorer_tree_test
