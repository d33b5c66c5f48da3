// Loading from the browser through the real start-up: a library of short
// generated audio files, "All Songs" chosen in the main window's browser
// tree, a double click on a row, and the engine's report that the file is on
// a deck coming back through the window.
#include "main_controller_test_support.h"

#include "library/models/browser_model.h"
#include "library/models/search_table_model.h"
#include "platform/sound/file_fixtures.h"
#include "ui/browser/browser_view.h"
#include "ui/browser/explorer_tree_view.h"
#include "ui/browser/track_list_view.h"
#include "ui/skin/resizable_skin_view.h"
#include "ui_resizable_skin.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

#include <functional>

namespace orvane::test::controller {
namespace {

using dj::dbase::HPlaylistDatabase;

class BrowserLoad : public FreshLibraryTest {
protected:
    static bool waitFor(const std::function<bool()>& done) { return QTest::qWaitFor(done, 120000); }
    // The first node of this kind, searched depth first.
    static QModelIndex findNode(const QAbstractItemModel* model, int category, const QModelIndex& parent = {})
    {
        for (int row = 0; row < model->rowCount(parent); ++row) {
            const QModelIndex index = model->index(row, 0, parent);
            if (index.data(dj::dbase::BrowserModel::CategoryRole).toInt() == category)
                return index;
            const QModelIndex found = findNode(model, category, index);
            if (found.isValid())
                return found;
        }
        return {};
    }

    QTemporaryDir music;
};

TEST_F(BrowserLoad, ADoubleClickOnAnAllSongsRowLoadsItsFileOntoADeck)
{
    dj::view::resizable_skin_view* window = start();
    ASSERT_TRUE(window);
    dj::view::browser_view* browser = window->mainForm().main_skin_browser;
    ASSERT_TRUE(browser);
    settleLibrary();

    // Three short songs known to the library.
    HPlaylistDatabase* library = HPlaylistDatabase::getInstance();
    QStringList files;
    for (int n = 0; n < 3; ++n) {
        const QString file = QDir(music.path()).filePath(QStringLiteral("song %1.wav").arg(n));
        orvane::test::sound::writeWav16(file.toStdString(), 2, 44100 * 2, orvane::test::sound::rampSample, 44100);
        auto track = dj::dbase::TrackPtr::create(QFileInfo(file), false, false);
        track->setColumn(dj::dbase::COLUMN_title, QStringLiteral("Song %1").arg(n));
        library->m_allTracksInsert(file, track);
        files.append(file);
    }

    // "All Songs" in the tree, as a click chooses it.
    dj::view::ExplorerTreeView* tree = browser->tree();
    const QModelIndex allSongs = findNode(tree->model(), dj::dbase::CATEGORY_all_songs);
    ASSERT_TRUE(allSongs.isValid());
    tree->scrollTo(allSongs);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, tree->visualRect(allSongs).center());
    dj::view::TrackListView* table = browser->table();
    ASSERT_TRUE(waitFor([&] { return table->model()->rowCount() >= 3; }));

    int row = 0;
    while (row < table->model()->rowCount() &&
           !files.contains(table->model()->index(row, 0).data(dj::dbase::SearchTableModel::PathRole).toString()))
        ++row;
    ASSERT_LT(row, table->model()->rowCount());
    const QString file = table->model()->index(row, 0).data(dj::dbase::SearchTableModel::PathRole).toString();

    QSignalSpy reports(window, &dj::view::GUIView::send_audio_property_changed);
    table->scrollTo(table->model()->index(row, dj::dbase::COLUMN_title));
    QTest::mouseDClick(table->viewport(), Qt::LeftButton, Qt::NoModifier,
                       table->visualRect(table->model()->index(row, dj::dbase::COLUMN_title)).center());
    const auto loaded = [&] {
        for (const QList<QVariant>& report : reports)
            if (report[0].value<dj::AUDIOEnum>() == dj::AUDIO_track_loaded && report[2].toString() == file)
                return report[1].toInt() == 1 || report[1].toInt() == 2;
        return false;
    };
    EXPECT_TRUE(waitFor(loaded));
}

}  // namespace
}  // namespace orvane::test::controller
