// Loading a row onto a deck, pre-listening it and the selected track's cover,
// from the browser in the test window to the engine's command entry, the
// window's alert relay and the mapping editors; covers through the real cover
// cache and cover finder.
#include "browser_in_window_fixture.h"

#include "library/db/cover_provider_thread.h"
#include "library/db/covers/cover_image_manager.h"
#include "platform/sound/file_fixtures.h"
#include "library/models/browser_model.h"
#include "ui/browser/explorer_tree_view.h"
#include "ui/browser/icon_button.h"

#include <QtCore/QFile>
#include <QtGui/QPixmap>
#include <QtWidgets/QLabel>

namespace browser_test {
namespace {

using dj::CoverImageManager;
using dj::view::browser_view;

// A short WAV at the track's path (the file a load needs).
void writeAudio(const TrackPtr& track)
{
    // These tests show a browser in the fixture's window over known tracks and click table rows
    // with real mouse events at a row's title cell. They then read what the browser sent to the
    // engine, what the window received or relayed as alerts, or what the cover label shows.
    // writeAudio gives a track a real file at its path, because a load refuses a missing file;
    // tracks without one exercise the relocation message. BrowserCoverTest adds three tracks with
    // album pictures beside two of them, and either seeds the cover cache at the label's size or
    // waits for the library to announce a cover. The folder is created first so the WAV writer has
    // somewhere to write.
    const QString file = track->column(COLUMN_absolute_path);
    QDir().mkpath(QFileInfo(file).path());
    orvane::test::sound::writeWav16(file.toStdString(), 2, 4410, orvane::test::sound::rampSample, 44100);
}

QImage filled(QSize size, QColor colour)
{
    // RGB32 has no alpha, so the colour read back from a cached image matches exactly.
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// The colour at the centre of the label's picture; invalid without one.
QColor coverColour(const QLabel* label)
{
    const QPixmap picture = label->pixmap();
    // A label with no picture gives an invalid QColor, which the tests use to mean an empty label.
    if (picture.isNull())
        return QColor();
    const QImage image = picture.toImage();
    // Only the centre pixel is read; for a 64x64 picture that is (32, 32).
    return image.pixelColor(image.width() / 2, image.height() / 2);
}

class BrowserLoadingTest : public BrowserInWindowTest {
protected:
    void TearDown() override
    {
        BrowserInWindowTest::TearDown();
        // Removed after the base teardown, so WAVs and album pictures never carry over to the next
        // test.
        QDir(QDir::homePath() + QStringLiteral("/music")).removeRecursively();
    }

    // The browser shown over these tracks; `table` is its table.
    browser_view* browserOver(const TrackList& tracks, int channel = 0)
    {
        // Shows the tracks, places the browser and refreshes its table. Then every setup command
        // and received message is drained, so each test sees only what it causes itself.
        show(tracks);
        browser_view* browser = makeBrowser(channel);
        showAt(browser);
        browser->table()->UpdateData();
        QCoreApplication::processEvents();
        allSent();
        window->received.clear();
        return browser;
    }
    static QPoint rowCentre(const browser_view* browser, int row)
    {
        const QAbstractItemView* view = browser->table();
        // Centre of the row's title cell, in viewport coordinates, for the mouse events below.
        return view->visualRect(view->model()->index(row, COLUMN_title)).center();
    }
    static void clickRow(browser_view* browser, int row, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::mouseClick(browser->table()->viewport(), Qt::LeftButton, modifiers, rowCentre(browser, row));
    }
    static void doubleClickRow(browser_view* browser, int row)
    {
        QTest::mouseDClick(browser->table()->viewport(), Qt::LeftButton, Qt::NoModifier, rowCentre(browser, row));
    }
};

TEST_F(BrowserLoadingTest, ADoubleClickLoadsThePresentFileOnTheBrowsersChannel)
{
    const TrackList tracks = knownTracks(2);
    // Only track 1 gets a file, so a double-click on track 0 meets a missing file.
    writeAudio(tracks[1]);
    // Each browser is built on its own channel, and the load must carry that channel.
    for (int channel : {0, 1}) {
        SCOPED_TRACE(channel);
        browser_view* browser = browserOver(tracks, channel);

        doubleClickRow(browser, 1);
        const auto loads = sent(dj::ACTION_load);
        ASSERT_EQ(loads.size(), 1u);
        EXPECT_EQ(loads[0].channel, channel);
        // The load's text is the path, extra is the browser's identity and kind is VALUE_auto.
        EXPECT_EQ(loads[0].value.text, path(tracks[1]));
        EXPECT_EQ(loads[0].value.extra, QVariant(browser->instanceId()));
        EXPECT_EQ(loads[0].value.kind, dj::VALUE_auto);

        // A deleted file: the relocation message on channel 0, no load.
        window->received.clear();
        doubleClickRow(browser, 0);
        EXPECT_TRUE(sent(dj::ACTION_load).empty());
        const auto errors = received(dj::ACTION_browser_error);
        ASSERT_EQ(errors.size(), 1u);
        // The relocation message goes to channel 0 even from the channel-1 browser.
        EXPECT_EQ(errors[0].channel, 0);
        EXPECT_EQ(errors[0].value.text,
                  QStringLiteral("File %1 does not exist. Please relocate.").arg(path(tracks[0])));

        // No row under the pointer (an invalid index): nothing.
        window->received.clear();
        // Drains any commands sent so far, so the check below sees only what LoadFile sends.
        allSent();
        browser->LoadFile(QModelIndex());
        EXPECT_TRUE(allSent().empty());
        EXPECT_TRUE(window->received.empty());
        // Deleted so that the next iteration's browser is the only one in the window.
        delete browser;
    }
}

TEST_F(BrowserLoadingTest, WithBothDecksPlayingTheLoadIsRefusedWithAnAlert)
{
    const TrackList tracks = knownTracks(1);
    writeAudio(tracks[0]);
    browser_view* browser = browserOver(tracks);
    // Deck 1 plays, deck 2 is paused: the engine picks the deck.
    engine->report(dj::AUDIO_play, 1, QVariant());
    engine->report(dj::AUDIO_pause, 2, QVariant());
    doubleClickRow(browser, 0);
    EXPECT_EQ(sent(dj::ACTION_load).size(), 1u);

    // Both play (after the engine's own reports of that load).
    engine->settle();
    engine->report(dj::AUDIO_play, 1, QVariant());
    engine->report(dj::AUDIO_play, 2, QVariant());
    window->relayedErrors.clear();
    doubleClickRow(browser, 0);
    EXPECT_TRUE(sent(dj::ACTION_load).empty());
    std::vector<orvane::test::views::TestWindow::Relayed> alerts = window->relayedErrors;
    // Other relayed errors are dropped; exactly one track-load alert must remain.
    std::erase_if(alerts, [](const auto& e) { return e.code != int(dj::DJERROR_track_load); });
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].channel, 0);
    const auto alert = alerts[0].value.value<dj::UIDJError>();
    EXPECT_EQ(alert, (dj::UIDJError{dj::DJERROR_track_load,
                                    QStringLiteral("All decks are playing. Stop one deck to load a new Track!"), 95, 0}));
}

TEST_F(BrowserLoadingTest, InLearnModeLoadingTeachesTheMappingEditorsAndSendsNothing)
{
    const TrackList tracks = knownTracks(2);
    writeAudio(tracks[0]);
    browser_view* browser = browserOver(tracks);
    // A current row is needed, since PreListenTrack sends nothing without one.
    browser->table()->setCurrentIndex(browser->table()->model()->index(0, 0));
    {
        // While Learning is alive, each action goes to the mapping editors in order. They get the
        // load of row 0, the missing-file error for row 1 (its text holds the path) and the
        // pre-listen of the current row.
        Learning learning;
        doubleClickRow(browser, 0);
        doubleClickRow(browser, 1);
        browser->PreListenTrack();
        EXPECT_EQ(learning.actions(),
                  (std::vector{dj::ACTION_load, dj::ACTION_browser_error, dj::ACTION_file_prelisten}));
        EXPECT_EQ(learning.channel(0), 0);
        EXPECT_EQ(learning.value(0).text, path(tracks[0]));
        EXPECT_EQ(learning.value(0).extra, QVariant(browser->instanceId()));
        EXPECT_TRUE(learning.value(1).text.contains(path(tracks[1])));
        EXPECT_EQ(learning.value(2).text, path(tracks[0]));
    }
    // Nothing reached the engine or the window during learning.
    EXPECT_TRUE(allSent().empty());
    EXPECT_TRUE(window->received.empty());
}

TEST_F(BrowserLoadingTest, PreListeningSendsTheCurrentRowsPathUnlessItIsEmpty)
{
    TrackList tracks = knownTracks(2);
    // Track 1 keeps its row but has an empty path.
    tracks[1]->setColumn(COLUMN_absolute_path, QString());
    browser_view* browser = browserOver(tracks);
    QAbstractItemModel* model = browser->table()->model();

    // Neither the missing current row nor the empty path sends anything.
    browser->PreListenTrack();  // no current row
    browser->table()->setCurrentIndex(model->index(1, 0));
    browser->PreListenTrack();  // empty path
    EXPECT_TRUE(allSent().empty());

    // The file need not exist, and no deck is asked.
    browser->table()->setCurrentIndex(model->index(0, 0));
    browser->PreListenTrack();
    const auto commands = allSent();
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0].action, dj::ACTION_file_prelisten);
    // The action's numeric value is pinned as well, not just its enum name.
    EXPECT_EQ(int(commands[0].action), 203);
    EXPECT_EQ(commands[0].channel, 0);
    EXPECT_EQ(commands[0].value.text, path(tracks[0]));
}

// The cover label of the main browser over three tracks, two with a cover
// picture beside their file (the album's picture) that the cover finder reads.
class BrowserCoverTest : public BrowserLoadingTest {
protected:
    void SetUp() override
    {
        BrowserLoadingTest::SetUp();
        const QString folder = QDir::homePath() + QStringLiteral("/music");
        QDir().mkpath(folder);
        // Tracks T0 to T2 are on Album 0 to Album 2. Album 0 and Album 1 get a red and a green
        // JPEG; track 2 has no picture.
        const QColor colours[] = {Qt::red, Qt::green, Qt::blue};
        for (int n = 0; n < 3; ++n) {
            const QString album = QStringLiteral("Album %1").arg(n);
            tracks.append(knownTrack(QStringLiteral("T%1").arg(n), {{COLUMN_album, album}}, QStringLiteral(".wav")));
            writeAudio(tracks[n]);
            if (n < 2) {
                ASSERT_TRUE(filled(QSize(64, 64), colours[n]).save(folder + QLatin1Char('/') + album + ".jpg"));
            }
        }
    }
    QSize labelSize(const browser_view* browser) const { return browser->coverLabel()->size(); }
    void cache(const browser_view* browser, int n, QColor colour, QSize size = QSize())
    {
        // The cache key is the track's path and a size. With no size given, the label's own size
        // is used, which is the key the browser looks up.
        CoverImageManager::getInstance()->addImage(path(tracks[n]), size.isValid() ? size : labelSize(browser),
                                                   filled(QSize(64, 64), colour), false);
    }

    TrackList tracks;
};

TEST_F(BrowserCoverTest, ACachedCoverShowsAtOnceAndAnUncachedOneWhenTheLibraryAnnouncesIt)
{
    browser_view* browser = browserOver(tracks);
    QLabel* label = browser->coverLabel();
    ASSERT_FALSE(labelSize(browser).isEmpty());

    // Yellow is cached for track 2 at the label's size, so the click shows it without the finder.
    cache(browser, 2, Qt::yellow);
    clickRow(browser, 2);
    EXPECT_EQ(coverColour(label), QColor(Qt::yellow));

    // Not cached: the label empties until the finder has read the album's
    // picture and the library announces it at the label's size.
    QSignalSpy announced(library(), &dj::dbase::HPlaylistDatabase::updateCoverForTrack);
    clickRow(browser, 0);
    // Track 0 has nothing cached, so the label is empty right after the click.
    EXPECT_FALSE(coverColour(label).isValid());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !announced.isEmpty(); }, 120000));
    EXPECT_EQ(announced[0][0].toString(), path(tracks[0]));
    // The announcement names the selected track at exactly the label's size.
    EXPECT_EQ(announced[0][1].toSize(), labelSize(browser));
    // The album's picture is a JPEG, which shifts its colour by a step or two.
    const auto nearRed = [&] {
        const QColor shown = coverColour(label);
        // JPEG allows small shifts, so red above 240 with green and blue below 16 counts as the
        // album's red.
        return shown.isValid() && shown.red() > 240 && shown.green() < 16 && shown.blue() < 16;
    };
    EXPECT_TRUE(QTest::qWaitFor(nearRed, 120000)) << coverColour(label).name().toStdString();

    // Nothing selected: the label empties.
    browser->table()->clearSelection();
    // Called directly with an invalid index after the selection is cleared.
    browser->TracklistItemSelected(QModelIndex());
    EXPECT_FALSE(coverColour(label).isValid());
}

TEST_F(BrowserCoverTest, AnnouncementsForAnotherSizeOrAnotherSelectionAreIgnored)
{
    browser_view* browser = browserOver(tracks);
    QLabel* label = browser->coverLabel();
    cache(browser, 2, Qt::yellow);
    clickRow(browser, 2);
    ASSERT_EQ(coverColour(label), QColor(Qt::yellow));

    // 10 px wider and taller than the label, so this size never matches the label's key.
    const QSize other = labelSize(browser) + QSize(10, 10);
    struct Case {
        const char* name;
        int track;
        QSize size;
    };
    for (const Case& c : {Case{"another size", 2, other}, Case{"another track", 1, QSize()},
                          Case{"an unknown path", -1, QSize()}}) {
        SCOPED_TRACE(c.name);
        const QSize size = c.size.isValid() ? c.size : labelSize(browser);
        const QString announcedPath = c.track < 0 ? QStringLiteral("/nowhere/x.mp3") : path(tracks[c.track]);
        // The cache does hold magenta for the announced path and size, yet the label must stay
        // yellow, because each announcement fails the size or selection test.
        CoverImageManager::getInstance()->addImage(announcedPath, size, filled(QSize(64, 64), Qt::magenta), false);
        emit library()->updateCoverForTrack(announcedPath, size, QVariant());
        EXPECT_EQ(coverColour(label), QColor(Qt::yellow));
    }

    // Two rows selected: an announcement for the first is ignored too.
    clickRow(browser, 1, Qt::ControlModifier);
    CoverImageManager::getInstance()->addImage(path(tracks[2]), labelSize(browser), filled(QSize(64, 64), Qt::cyan),
                                               false);
    emit library()->updateCoverForTrack(path(tracks[2]), labelSize(browser), QVariant());
    EXPECT_EQ(coverColour(label), QColor(Qt::yellow));
}

TEST_F(BrowserCoverTest, ExtendingTheSelectionKeepsTheFirstCover)
{
    browser_view* browser = browserOver(tracks);
    cache(browser, 0, Qt::red);
    cache(browser, 1, Qt::green);
    clickRow(browser, 0);
    ASSERT_EQ(coverColour(browser->coverLabel()), QColor(Qt::red));
    // Control-click adds row 1, and Shift-click below extends the selection to row 2. The first
    // row's red must survive both.
    clickRow(browser, 1, Qt::ControlModifier);
    ASSERT_EQ(browser->table()->GetSelectedIndexes().size(), 2);
    EXPECT_EQ(coverColour(browser->coverLabel()), QColor(Qt::red));
    clickRow(browser, 2, Qt::ShiftModifier);
    EXPECT_EQ(coverColour(browser->coverLabel()), QColor(Qt::red));
}

TEST_F(BrowserCoverTest, AChannelOneBrowserNeverTouchesTheCoverLabel)
{
    browser_view* browser = browserOver(tracks, 1);
    QLabel* label = browser->coverLabel();
    // A white marker picture: any write by this browser would replace or clear it.
    label->setPixmap(QPixmap::fromImage(filled(QSize(8, 8), Qt::white)));
    cache(browser, 0, Qt::red);
    clickRow(browser, 0);
    emit library()->updateCoverForTrack(path(tracks[0]), labelSize(browser), QVariant());
    browser->table()->clearSelection();
    browser->TracklistItemSelected(QModelIndex());
    EXPECT_EQ(coverColour(label), QColor(Qt::white));
    // No cover thread exists after this browser's clicks and announcement.
    EXPECT_EQ(library()->coverThread(), nullptr);
}

TEST_F(BrowserLoadingTest, ARowClickOffersCreatePlaylistOutsidePlaylistsOnATallBrowser)
{
    browser_view* browser = browserOver(knownTracks(3));
    // The tree's node is set here; the table keeps its rows.
    dj::view::ExplorerTreeView* tree = browser->tree();
    // Disconnected so that setting the tree's current node does not reload the table's rows.
    QObject::disconnect(tree, &dj::view::ExplorerTreeView::updateTracksTable, browser, nullptr);
    const auto nodeOf = [tree](int category) {
        QAbstractItemModel* model = tree->model();
        for (int row = 0; row < model->rowCount(); ++row)
            if (model->index(row, 0).data(dj::dbase::BrowserModel::CategoryRole).toInt() == category)
                return model->index(row, 0);
        return QModelIndex();
    };
    IconButton* create = browser->button(browser_view::CreatePlaylistButton);
    struct Case {
        const char* name;
        int category;  // of the tree's current node
        int height;
        bool shown;
    };
    // Only an Explorer node in a 400 px tall browser offers the button; a 150 px browser or a My
    // Party node does not.
    for (const Case& c : {Case{"Explorer, tall", CATEGORY_explorer, 400, true},
                          Case{"Explorer, short", CATEGORY_explorer, 150, false},
                          Case{"My Party", CATEGORY_my_party, 400, false}}) {
        SCOPED_TRACE(c.name);
        const QModelIndex node = nodeOf(c.category);
        ASSERT_TRUE(node.isValid());
        tree->setCurrentIndex(node);
        browser->resize(1000, c.height);
        // Set to the opposite of the expected state, so the click itself must change it.
        create->setVisible(!c.shown);
        clickRow(browser, 1);
        EXPECT_EQ(create->isVisible(), c.shown);
    }
    // An emptied selection hides it.
    browser->resize(1000, 400);
    tree->setCurrentIndex(nodeOf(CATEGORY_explorer));
    clickRow(browser, 1);
    ASSERT_TRUE(create->isVisible());
    browser->table()->clearSelection();
    // An invalid index after the selection is cleared hides the button again.
    browser->TracklistItemSelected(QModelIndex());
    EXPECT_FALSE(create->isVisible());
}

}  // namespace
}  // namespace browser_test
