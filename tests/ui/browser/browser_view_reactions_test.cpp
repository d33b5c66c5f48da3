// The browser's reactions to the engine's state reports and to the window's
// actions, in the skin's test window with the engine installed: deck flags,
// library calls, smart-advice references, automix texts and played marks
// from the properties; controller browsing in the table and the tree; the
// focus and expansion echoes; load echoes; instance broadcasts; focus
// events; the mapping editor hosted through a factory.
#include "ui/browser/browser_view.h"

#include "browser_in_window_fixture.h"

#include "app/base/app_settings.h"
#include "app/base/folders.h"
#include "audio/engine/types/bpm_results.h"
#include "library/db/covers/cover_image_manager.h"
#include "library/db/cover_provider_thread.h"
#include "library/models/browser_model.h"
#include "ui/browser/explorer_tree_view.h"
#include "ui/browser/icon_button.h"
#include "ui/browser/mapping_editor_factory.h"
#include "ui/support/skin_test_window.h"

#include <QtCore/QFile>
#include <QtCore/QPointer>
#include <QtGui/QAction>
#include <QtTest/QSignalSpy>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLayout>
#include <QtWidgets/QSplitter>

#include <optional>

namespace browser_test {
namespace {

using dj::view::browser_view;

// The mapping editor of the tests: records the data it was started on.
class TestMappingEditor : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;
    // Each start, first or restart, appends the data pointer, so a test can see which requests
    // reached this editor and in what order.
    void startMapping(dj::MappingData* data) { started.push_back(data); }
    std::vector<dj::MappingData*> started;

signals:
    // Emitted by the test itself to end mapping: true for complete, false for cancelled.
    void mappingFinished(bool complete);
};

// The factory the start-up would install, over the test editor.
dj::view::MappingEditorFactory testEditorFactory()
{
    // create makes the editor a child of the browser, names it "mapping_editor", starts it and
    // wires its finish signal to the browser; restart reuses an editor that already exists.
    dj::view::MappingEditorFactory factory;
    factory.create = [](browser_view* browser, dj::MappingData* data) -> QWidget* {
        auto* editor = new TestMappingEditor(browser);
        editor->setObjectName(QStringLiteral("mapping_editor"));
        editor->startMapping(data);
        QObject::connect(editor, &TestMappingEditor::mappingFinished, browser,
                         &browser_view::received_mapping_mode_finished);
        return editor;
    };
    factory.restart = [](QWidget* editor, dj::MappingData* data) {
        // The static_cast holds only because create above always makes a TestMappingEditor.
        static_cast<TestMappingEditor*>(editor)->startMapping(data);
    };
    return factory;
}

dj::cfg_browser allRootsShown(bool itunes = true)
{
    // Every root of the tree is switched on; only iTunes can be left off, which the tree browsing
    // cases use to test hidden roots.
    dj::cfg_browser settings;
    settings.show_explorer = settings.show_sound_lib = settings.show_playlists = true;
    settings.show_recordings = settings.show_history = true;
    settings.show_itunes = itunes;
    return settings;
}

// Menu texts carry & mnemonic markers, so "&Save..." compares as "Save...".
QString withoutAmpersands(QString text) { return text.remove(QLatin1Char('&')); }

// Runs each case in the skin's test window with every tree root shown, non-urgent tag reads
// recorded, and the cover store reset at both ends of the test.
class BrowserReactionsTest : public BrowserWindowTest {
protected:
    void SetUp() override
    {
        BrowserWindowTest::SetUp();
        // The browser settings are saved before all roots are switched on, and they are restored
        // only in afterWindowClosed, after the window has closed.
        savedBrowserSettings = dj::global_settings.browser.get();
        dj::global_settings.browser.set(allRootsShown());
        // Row clicks ask the cover finder; its store belongs to one thread.
        dj::CoverImageManager::getInstance()->resetForTests();
        // The browser's tag reads are not urgent (a deck's load asks urgently).
        dj::dbase::HPlaylistDatabase::setProcessTracksHook([this](const QStringList& paths, bool urgent) {
            if (!urgent)
                tagReads.append(paths);
            return false;
        });
    }
    void TearDown() override
    {
        // The factory is cleared so the next test starts without one; the mapping test relies on
        // that for its first step.
        dj::view::setMappingEditorFactory({});
        // Waits for the cover thread, if the library has one, so no lookup is still running when
        // the store is reset below.
        if (auto* thread = library()->coverThread())
            thread->wait();
        dj::CoverImageManager::getInstance()->resetForTests();
        BrowserWindowTest::TearDown();
    }
    void afterWindowClosed() override { dj::global_settings.browser.set(savedBrowserSettings); }

    // Emits a state report on the window as if the engine sent it on this channel.
    void property(dj::AUDIOEnum code, int channel, const QVariant& value)
    {
        emit window->send_audio_property_changed(code, channel, value);
    }
    // Emits a private UI action on the window, as another view would.
    void action(dj::UIActionEnum code, int channel, const dj::control_value& value)
    {
        emit window->send_private_ui_action(code, channel, value);
    }
    // A menu item of the browser by its text (ampersands ignored).
    static QAction* item(browser_view* browser, const QString& text)
    {
        // The first match wins; null when no item has the text, so callers assert before using it.
        for (QAction* candidate : browser->findChildren<QAction*>()) {
            if (withoutAmpersands(candidate->text()) == text)
                return candidate;
        }
        return nullptr;
    }
    // The deck flags as the load echo sees them: a playing deck refuses.
    std::pair<bool, bool> deckFlags()
    {
        // Probes each deck with a load echo on its own channel, and a refusal shows up as one more
        // relayed error. The probe is itself a load request, so callers run it after their other
        // checks.
        bool playing[2] = {false, false};
        for (int deck : {1, 2}) {
            const size_t before = window->relayedErrors.size();
            property(dj::AUDIO_browser_load_deck, deck, deck);
            // deck - 1 maps decks 1 and 2 to array slots 0 and 1.
            playing[deck - 1] = window->relayedErrors.size() > before;
        }
        return {playing[0], playing[1]};
    }
    // The reference the table's Match column is scored against, as the
    // first row's track records it once its Match cell is read.
    static QString referenceOf(browser_view* browser)
    {
        // Reading the Match cell's display data is what makes the track record its reference, so
        // the plain data() call must come before TrackRole is read. With no rows it returns "<no
        // rows>", which matches no expected reference, not even an empty one.
        QAbstractItemModel* model = browser->table()->model();
        const QModelIndex cell = model->index(0, COLUMN_match);
        if (!cell.isValid())
            return QStringLiteral("<no rows>");
        cell.data();
        return cell.data(SearchTableModel::TrackRole).value<TrackPtr>()->matchReference();
    }
    static void createFile(const QString& path)
    {
        // Creates the parent folders, then a short file at the path, so the path exists as a file.
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("ID3");
    }
    // The tree node at a path of display names ("Recordings/Mix").
    static QModelIndex node(browser_view* browser, const QString& names)
    {
        // Walks one level per name, taking the first child whose display text matches; a missing
        // name at any level gives an invalid index. For "Recordings/Mix" it finds the root
        // Recordings, then its child Mix.
        const QAbstractItemModel* model = browser->tree()->model();
        QModelIndex at;
        for (const QString& name : names.split(QLatin1Char('/'))) {
            QModelIndex found;
            for (int row = 0; row < model->rowCount(at) && !found.isValid(); ++row) {
                if (model->index(row, 0, at).data().toString() == name)
                    found = model->index(row, 0, at);
            }
            if (!found.isValid())
                return QModelIndex();
            at = found;
        }
        return at;
    }
    static QString namesOf(QModelIndex index)
    {
        // The inverse of node: climbs through the parents and prepends each name, so Mix under
        // Recordings gives "Recordings/Mix" and an invalid index gives an empty string.
        QStringList names;
        for (; index.isValid(); index = index.parent())
            names.prepend(index.data().toString());
        return names.join(QLatin1Char('/'));
    }

    dj::cfg_browser savedBrowserSettings;
    // Path lists of the non-urgent tag reads the hook has seen; each case that checks them clears
    // them first.
    QStringList tagReads;
};

TEST_F(BrowserReactionsTest, PropertiesSetDeckFlagsReferencesLabelsAndPlayedMarks)
{
    TrackList tracks = knownTracks(4);
    // Tracks 0, 2 and 3 count as having read tags; track 1 does not, so loading it must ask for a
    // tag read.
    tracks[0]->setTagsLoaded(true);
    for (int n : {2, 3})
        tracks[n]->setTagsLoaded(true);
    show(tracks);
    const QString t0 = path(tracks[0]), t1 = path(tracks[1]), t2 = path(tracks[2]), t3 = path(tracks[3]);
    createFile(t2);  // t3 has no file
    // A path the library has no track for: loading it must still ask for its tags but sets no
    // reference.
    const QString unknown = QDir::homePath() + QStringLiteral("/music/new.mp3");
    dj::AUDIOBPMResults bpm;
    // The BPM result names t2, so its case expects t2 as the Match reference.
    bpm.path = t2;

    struct Decks {
        bool deck1, deck2;
        bool operator==(const Decks&) const = default;
    };
    // before lists the decks set playing with AUDIO_play ahead of the property; after holds the
    // flags as deckFlags reads them. An empty reference means no row records one. closingStep says
    // whether the library's automix repeat ends up true, given that the Repeat item is checked and
    // the library flag is false before each property.
    struct Case {
        const char* name;
        dj::AUDIOEnum code;
        int channel;
        QVariant payload;
        Decks before{false, false};
        Decks after{false, false};
        QStringList tagReads{};
        QString reference{};
        const char* automix = nullptr;  // the automix item's text; null: unchanged
        QStringList played{};
        int height = 300;
        bool clearPlayedShown = false;
        bool closingStep = true;
    };
    // A loaded track clears its deck's flag, while channel 1001 and an empty path change nothing;
    // play sets the flag of deck 1 or 2, pause, stop and unload clear it, and channel 0 touches
    // neither. Played marks need the file to exist, and Clear Played shows only at height 158, not
    // 157.
    const Case cases[] = {
        {.name = "10 on 1001", .code = dj::AUDIO_track_loaded, .channel = 1001, .payload = t1,
         .before = {true, true}, .after = {true, true}, .closingStep = false},
        {.name = "10 on 2, empty path", .code = dj::AUDIO_track_loaded, .channel = 2, .payload = QString(),
         .before = {true, true}, .after = {true, true}},
        {.name = "10 on 1, tags read", .code = dj::AUDIO_track_loaded, .channel = 1, .payload = t0,
         .before = {true, true}, .after = {false, true}, .reference = t0},
        {.name = "10 on 2, tags never read", .code = dj::AUDIO_track_loaded, .channel = 2, .payload = t1,
         .before = {true, true}, .after = {true, false}, .tagReads = {t1}, .reference = t1},
        {.name = "10 on 2, a file the library lacks", .code = dj::AUDIO_track_loaded, .channel = 2,
         .payload = unknown, .before = {true, true}, .after = {true, false}, .tagReads = {unknown}},
        {.name = "11 on 1", .code = dj::AUDIO_play, .channel = 1, .payload = 0, .after = {true, false}},
        {.name = "11 on 2", .code = dj::AUDIO_play, .channel = 2, .payload = 0, .after = {false, true}},
        {.name = "11 on 0", .code = dj::AUDIO_play, .channel = 0, .payload = 0},
        {.name = "12 on 1", .code = dj::AUDIO_pause, .channel = 1, .payload = 0, .before = {true, true},
         .after = {false, true}},
        {.name = "12 on 2", .code = dj::AUDIO_pause, .channel = 2, .payload = 0, .before = {true, true},
         .after = {true, false}},
        {.name = "12 on 0", .code = dj::AUDIO_pause, .channel = 0, .payload = 0, .before = {true, true},
         .after = {true, true}},
        {.name = "13 on 1", .code = dj::AUDIO_stop, .channel = 1, .payload = 0, .before = {true, true},
         .after = {false, true}},
        {.name = "13 on 2", .code = dj::AUDIO_stop, .channel = 2, .payload = 0, .before = {true, true},
         .after = {true, false}},
        {.name = "13 on 0", .code = dj::AUDIO_stop, .channel = 0, .payload = 0, .before = {true, true},
         .after = {true, true}},
        {.name = "54 on 1", .code = dj::AUDIO_track_unloaded, .channel = 1, .payload = 0, .before = {true, true},
         .after = {false, true}},
        {.name = "54 on 2", .code = dj::AUDIO_track_unloaded, .channel = 2, .payload = 0, .before = {true, true},
         .after = {true, false}},
        {.name = "54 on 0", .code = dj::AUDIO_track_unloaded, .channel = 0, .payload = 0, .before = {true, true},
         .after = {true, true}},
        {.name = "40", .code = dj::AUDIO_bpm_results, .channel = 1, .payload = QVariant::fromValue(bpm),
         .before = {true, false}, .after = {true, false}, .reference = t2},
        {.name = "59 true", .code = dj::AUDIO_automix, .channel = 0, .payload = 1, .automix = "Stop Automix"},
        {.name = "59 false", .code = dj::AUDIO_automix, .channel = 0, .payload = 0, .automix = "Start Automix"},
        {.name = "94, missing file", .code = dj::AUDIO_track_played, .channel = 1, .payload = t3, .height = 158},
        {.name = "94, 157 high", .code = dj::AUDIO_track_played, .channel = 1, .payload = t2, .played = {t2},
         .height = 157},
        {.name = "94, 158 high", .code = dj::AUDIO_track_played, .channel = 1, .payload = t2, .played = {t2},
         .height = 158, .clearPlayedShown = true},
        {.name = "an unlisted property", .code = dj::AUDIO_zoom, .channel = 1, .payload = 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The track objects are shared across cases, so their marks and references are reset each
        // time.
        for (const TrackPtr& track : tracks) {
            track->setPlayedSinceStart(false);
            track->setMatchReference(QString());
        }
        // A new browser per case, deleted at the end, so deck flags and menu texts never carry
        // over.
        browser_view* browser = makeBrowser();
        // The height matters for the played cases: at 157 Clear Played stays hidden, at 158 it
        // shows.
        showAt(browser, 1000, c.height);
        if (c.before.deck1)
            property(dj::AUDIO_play, 1, 0);
        if (c.before.deck2)
            property(dj::AUDIO_play, 2, 0);
        QAction* repeat = item(browser, QStringLiteral("Repeat"));
        QAction* automix = item(browser, QStringLiteral("Start Automix"));
        QAction* continueAutomix = item(browser, QStringLiteral("Continue Automix"));
        ASSERT_TRUE(repeat && automix && continueAutomix);
        const QString automixBefore = automix->text();
        const bool continueBefore = continueAutomix->isVisible();
        // With Repeat checked but the library flag false, the flag turning true afterwards shows
        // that the closing step ran.
        repeat->setChecked(true);
        library()->SetAutomixRepeat(false);
        tagReads.clear();

        property(c.code, c.channel, c.payload);

        EXPECT_EQ(library()->automix().repeat(), c.closingStep);
        EXPECT_EQ(tagReads, c.tagReads);
        EXPECT_EQ(referenceOf(browser), c.reference);
        if (c.automix) {
            EXPECT_EQ(automix->text(), QLatin1String(c.automix));
            // Continue Automix is visible only when automix is reported off (payload 0).
            EXPECT_EQ(continueAutomix->isVisible(), c.payload.toInt() == 0);
        } else {
            EXPECT_EQ(automix->text(), automixBefore);
            EXPECT_EQ(continueAutomix->isVisible(), continueBefore);
        }
        QStringList played;
        for (const TrackPtr& track : tracks)
            if (track->playedSinceStart())
                played.append(path(track));
        EXPECT_EQ(played, c.played);
        EXPECT_EQ(!browser->button(browser_view::ClearPlayed)->isHidden(), c.clearPlayedShown);
        // Read last, because its load probes send further properties that would run the closing
        // step and could add tag reads.
        const auto [deck1, deck2] = deckFlags();
        EXPECT_EQ((Decks{deck1, deck2}), c.after);
        delete browser;
    }
}

TEST_F(BrowserReactionsTest, ABrowserOfAnotherChannelIgnoresTheNavigationEchoes)
{
    const TrackList tracks = knownTracks(10);
    // Made under id "1", this browser reports channel 1; every echo below is sent on channel 1.
    browser_view* browser = makeBrowser(QStringLiteral("1"));
    showAt(browser, 1000, 300);
    QAction* repeat = item(browser, QStringLiteral("Repeat"));
    ASSERT_NE(repeat, nullptr);
    // With Repeat checked and the library flag reset to false before each echo, a run of the
    // closing step would show as the flag turning true.
    repeat->setChecked(true);
    const QModelIndex recordings = node(browser, QStringLiteral("Recordings"));
    struct Case {
        const char* name;
        dj::AUDIOEnum code;
        QVariant payload;
    };
    const Case cases[] = {
        {"79", dj::AUDIO_browser_up_down, 1},
        {"80", dj::AUDIO_browser_folder_files, 1.0},
        {"80 with 0", dj::AUDIO_browser_folder_files, 0.0},
        {"81", dj::AUDIO_browser_load_deck, 1},
        {"118", dj::AUDIO_browser_load_deck_or_expand, 1.0},
        {"119", dj::AUDIO_browser_toggle_folder_or_files, 1.0},
        {"125", dj::AUDIO_file_prelisten, 1},
    };
    // Each echo is tried with the tree focused and again with the table focused; afterwards
    // nothing may have moved, opened, been sent or reported.
    for (bool treeFocused : {true, false}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.name << (treeFocused ? " tree" : " table"));
            browser->tree()->setCurrentIndex(recordings);
            browser->FocusChanged(treeFocused);
            window->received.clear();
            library()->SetAutomixRepeat(false);

            property(c.code, 1, c.payload);

            EXPECT_FALSE(library()->automix().repeat());
            EXPECT_EQ(browser->tree()->currentIndex(), recordings);
            EXPECT_FALSE(browser->tree()->isExpanded(recordings));
            EXPECT_EQ(browser->channel(), 1);
            EXPECT_TRUE(window->received.empty());
            EXPECT_TRUE(window->relayedErrors.empty());
        }
    }
    // Other properties still reach it, with the closing step.
    property(dj::AUDIO_track_loaded, 2, path(tracks[3]));
    EXPECT_TRUE(library()->automix().repeat());
}

TEST_F(BrowserReactionsTest, BrowsingTheTableMovesTheSelectionAndRunsTheRowClick)
{
    show(knownTracks(10));
    browser_view* browser = makeBrowser();
    showAt(browser, 1000, 300);
    dj::view::TrackListView* table = browser->table();
    // The row click's visible effect is hiding this button, so its state tells whether the click
    // ran.
    IconButton* createPlaylist = browser->button(browser_view::CreatePlaylistButton);
    struct Case {
        int from;
        int step;
        int to;
    };
    // Steps of plus or minus one move one row and stop at the ends: 9 + 1 stays 9, 0 - 1 stays 0.
    for (const Case& c : {Case{5, 1, 6}, Case{5, -1, 4}, Case{9, 1, 9}, Case{0, -1, 0}, Case{8, 1, 9}}) {
        SCOPED_TRACE(testing::Message() << c.from << " by " << c.step);
        // The table is the focused half, so the up/down echo moves the table rather than the tree.
        browser->FocusChanged(false);
        table->setCurrentIndex(table->model()->index(c.from, 0));
        table->selectRow(c.from);
        // The row click hides the button under "My Party".
        createPlaylist->show();

        property(dj::AUDIO_browser_up_down, 0, c.step);

        EXPECT_EQ(table->selectedRows(), QList<int>{c.to});
        EXPECT_EQ(table->currentIndex().row(), c.to);
        EXPECT_TRUE(createPlaylist->isHidden()) << "the row click did not run";
    }

    // The last move is remembered: focusing the table from the tree goes
    // back to it.
    property(dj::AUDIO_browser_up_down, 0, -1);  // from row 9 to row 8
    table->clearSelection();
    browser->FocusChanged(true);
    // From the tree, folder_files 1.0 moves to the table and reselects the remembered row 8, even
    // though the selection was cleared.
    property(dj::AUDIO_browser_folder_files, 0, 1.0);
    EXPECT_FALSE(browser->treeHasFocus());
    EXPECT_EQ(table->selectedRows(), QList<int>{8});
    EXPECT_EQ(table->currentIndex().row(), 8);

    // Without a selected row, or with a step other than one, nothing moves
    // and the row click does not run.
    for (int step : {1, 2, 0}) {
        table->clearSelection();
        createPlaylist->show();
        property(dj::AUDIO_browser_up_down, 0, step);
        EXPECT_TRUE(table->selectedRows().isEmpty());
        EXPECT_FALSE(createPlaylist->isHidden());
    }
}

TEST_F(BrowserReactionsTest, BrowsingTheTreeFollowsTheDrawnRows)
{
    browser_view* browser = makeBrowser();
    showAt(browser, 1000, 400);
    dj::view::ExplorerTreeView* tree = browser->tree();
    struct Case {
        const char* name;
        QStringList expanded;
        const char* from;
        int step;
        const char* to;
        bool itunesShown = true;
    };
    // The tree moves by drawn rows: it enters expanded children, skips collapsed ones, passes over
    // hidden roots, and stops at the first and last visible roots. With iTunes hidden,
    // Recordings/Samples goes down to History.
    const Case cases[] = {
        {"up from a first child", {"Recordings"}, "Recordings/Mix", -1, "Recordings"},
        {"up from a first child, the root above it hidden", {"History"}, "History/Today", -1, "History", false},
        {"up among children", {"Sound Libraries"}, "Sound Libraries/Genre", -1, "Sound Libraries/Artist"},
        {"down among children", {"Sound Libraries"}, "Sound Libraries/Genre", 1, "Sound Libraries/Last Added"},
        {"down on an expanded node", {"Recordings"}, "Recordings", 1, "Recordings/Mix"},
        {"up onto an expanded sibling", {"Recordings"}, "iTunes", -1, "Recordings/Samples"},
        {"down from a last child", {"Recordings"}, "Recordings/Samples", 1, "iTunes"},
        {"down from a last child, the next root hidden", {"Recordings"}, "Recordings/Samples", 1, "History", false},
        {"up on the first visible root", {}, "My Party", -1, "My Party"},
        {"down on the last visible root", {}, "History", 1, "History"},
        {"down over a hidden root", {}, "Recordings", 1, "History", false},
        {"up over a hidden root", {}, "History", -1, "Recordings", false},
        {"down on the last root, expanded", {"History"}, "History", 1, "History/Today"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case reapplies the settings and collapses everything, so iTunes visibility and
        // expansion start fresh.
        dj::global_settings.browser.set(allRootsShown(c.itunesShown));
        tree->UpdateSettings();
        tree->collapseAll();
        for (const QString& name : c.expanded)
            tree->expand(node(browser, name));
        const QModelIndex from = node(browser, QLatin1String(c.from));
        ASSERT_TRUE(from.isValid());
        tree->setCurrentIndex(from);
        // The tree is the focused half, so the up/down echo moves the tree.
        browser->FocusChanged(true);

        property(dj::AUDIO_browser_up_down, 0, c.step);

        EXPECT_EQ(namesOf(tree->currentIndex()), QLatin1String(c.to));
    }
}

TEST_F(BrowserReactionsTest, FocusAndExpansionEchoesFollowTheFocusedHalf)
{
    show(knownTracks(10));
    browser_view* browser = makeBrowser();
    showAt(browser, 1000, 400);
    dj::view::TrackListView* table = browser->table();
    dj::view::ExplorerTreeView* tree = browser->tree();
    const QModelIndex recordings = node(browser, QStringLiteral("Recordings"));
    const QModelIndex party = node(browser, QStringLiteral("My Party"));
    tree->setCurrentIndex(recordings);
    browser->FocusChanged(true);

    // 80 with 1 from the tree: the table, its first row while none is
    // remembered.
    property(dj::AUDIO_browser_folder_files, 0, 1.0);
    EXPECT_FALSE(browser->treeHasFocus());
    EXPECT_EQ(table->selectedRows(), QList<int>{0});
    // Two steps down from row 0 leave row 2 as the remembered row that 119 returns to below.
    property(dj::AUDIO_browser_up_down, 0, 1);
    property(dj::AUDIO_browser_up_down, 0, 1);  // row 2 remembered

    // 80 with 0 from the table: back to the tree, the table's selection
    // cleared, the current node opened; again: closed.
    property(dj::AUDIO_browser_folder_files, 0, 0.0);
    EXPECT_TRUE(browser->treeHasFocus());
    EXPECT_TRUE(table->selectedRows().isEmpty());
    EXPECT_TRUE(tree->isExpanded(recordings));
    property(dj::AUDIO_browser_folder_files, 0, 0.0);
    EXPECT_FALSE(tree->isExpanded(recordings));
    // Other values do nothing.
    property(dj::AUDIO_browser_folder_files, 0, 2.0);
    EXPECT_TRUE(browser->treeHasFocus());
    EXPECT_FALSE(tree->isExpanded(recordings));

    // 118 while the tree has the focus: open and close; a node without
    // children stays closed.
    property(dj::AUDIO_browser_load_deck_or_expand, 1, 1.0);
    EXPECT_TRUE(tree->isExpanded(recordings));
    property(dj::AUDIO_browser_load_deck_or_expand, 1, 1.0);
    EXPECT_FALSE(tree->isExpanded(recordings));
    // My Party has no children, so the expand echo must leave it closed.
    tree->setCurrentIndex(party);
    property(dj::AUDIO_browser_load_deck_or_expand, 1, 1.0);
    EXPECT_FALSE(tree->isExpanded(party));

    // 119 from the tree: the table at the remembered row; from the table:
    // back to the tree with the selection cleared.
    property(dj::AUDIO_browser_toggle_folder_or_files, 0, 1.0);
    EXPECT_FALSE(browser->treeHasFocus());
    EXPECT_EQ(table->selectedRows(), QList<int>{2});
    EXPECT_EQ(table->currentIndex().row(), 2);
    property(dj::AUDIO_browser_toggle_folder_or_files, 0, 1.0);
    EXPECT_TRUE(browser->treeHasFocus());
    EXPECT_TRUE(table->selectedRows().isEmpty());
}

TEST_F(BrowserReactionsTest, FocusingAnEmptyTableSelectsNothing)
{
    show({});
    browser_view* browser = makeBrowser();
    showAt(browser, 1000, 300);
    // Moving from the tree to an empty table moves the focus, but there is no row to select, and a
    // step afterwards still leaves no current index.
    browser->FocusChanged(true);
    property(dj::AUDIO_browser_folder_files, 0, 1.0);
    EXPECT_FALSE(browser->treeHasFocus());
    EXPECT_FALSE(browser->table()->currentIndex().isValid());
    property(dj::AUDIO_browser_up_down, 0, 1);
    EXPECT_FALSE(browser->table()->currentIndex().isValid());
}

TEST_F(BrowserReactionsTest, LoadEchoesLoadTheSelectedTrackUnlessTheDeckPlays)
{
    TrackList tracks = knownTracks(4);
    for (const TrackPtr& track : tracks)
        createFile(path(track));
    show(tracks);
    browser_view* browser = makeBrowser();
    showAt(browser, 1000, 300);
    QAction* repeat = item(browser, QStringLiteral("Repeat"));
    ASSERT_NE(repeat, nullptr);
    struct Case {
        const char* name;
        dj::AUDIOEnum code;
        int channel;
        QVariant payload;
        int playingDeck;   // 0: none
        int refusedDeck;   // 0: loaded
        int loadChannel;   // with refusedDeck 0
    };
    // Deck 3 has no playing flag, so it loads even while deck 1 plays; 118 loads instead of
    // expanding because the table has the focus.
    const Case cases[] = {
        {"81 for deck 2 while it plays", dj::AUDIO_browser_load_deck, 2, 2, 2, 2, 0},
        {"81 for deck 1 while deck 2 plays", dj::AUDIO_browser_load_deck, 1, 1, 2, 0, 1},
        {"81 for deck 2", dj::AUDIO_browser_load_deck, 2, 2, 0, 0, 2},
        {"81 for deck 3, which has no flag", dj::AUDIO_browser_load_deck, 3, 3, 1, 0, 3},
        {"118 on 1 while deck 1 plays", dj::AUDIO_browser_load_deck_or_expand, 1, 1.0, 1, 1, 0},
        {"118 on 2", dj::AUDIO_browser_load_deck_or_expand, 2, 1.0, 1, 0, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Decks 1 and 2 are set afresh for each case: play on playingDeck, stop on the other.
        for (int deck : {1, 2})
            property(deck == c.playingDeck ? dj::AUDIO_play : dj::AUDIO_stop, deck, 0);
        browser->FocusChanged(false);
        // Row 2 is selected, so every load must carry tracks[2]'s path.
        browser->table()->selectRow(2);
        repeat->setChecked(true);
        library()->SetAutomixRepeat(false);
        window->received.clear();
        window->relayedErrors.clear();

        property(c.code, c.channel, c.payload);

        const auto loads = received(dj::ACTION_load);
        // A refusal sends no load, relays one track-load error on channel 0 naming the refused
        // deck, and skips the closing step; a load runs it.
        if (c.refusedDeck) {
            EXPECT_TRUE(loads.empty());
            ASSERT_EQ(window->relayedErrors.size(), 1u);
            EXPECT_EQ(window->relayedErrors[0].code, dj::DJERROR_track_load);
            EXPECT_EQ(window->relayedErrors[0].channel, 0);
            const dj::UIDJError expected{
                dj::DJERROR_track_load,
                QStringLiteral("Playing Deck %1, Stop deck to load a new Track!").arg(c.refusedDeck), 95, 0};
            // The relayed value carries the whole error, compared with the expected message for
            // the refused deck.
            EXPECT_EQ(window->relayedErrors[0].value.value<dj::UIDJError>(), expected);
            EXPECT_FALSE(library()->automix().repeat()) << "the closing step ran after the refusal";
        } else {
            EXPECT_TRUE(window->relayedErrors.empty());
            ASSERT_EQ(loads.size(), 1u);
            EXPECT_EQ(loads[0].channel, c.loadChannel);
            EXPECT_EQ(loads[0].value.text, path(tracks[2]));
            EXPECT_TRUE(library()->automix().repeat());
        }
        // No echo here changes the browser's own channel, which stays 0.
        EXPECT_EQ(browser->channel(), 0);
    }

    // Nothing selected: nothing loaded, nothing reported.
    property(dj::AUDIO_stop, 1, 0);
    browser->table()->clearSelection();
    window->received.clear();
    property(dj::AUDIO_browser_load_deck, 1, 1);
    EXPECT_TRUE(received(dj::ACTION_load).empty());
    EXPECT_TRUE(window->relayedErrors.empty());
}

TEST_F(BrowserReactionsTest, ThePreListenEchoReachesThePreListenPlayer)
{
    TrackList tracks = knownTracks(3);
    show(tracks);
    browser_view* browser = makeBrowser();
    showAt(browser, 1000, 300);
    // Only the current index is set, not a selection; the pre-listen echo must still send row 1's
    // path.
    browser->table()->setCurrentIndex(browser->table()->model()->index(1, 0));
    property(dj::AUDIO_file_prelisten, 0, 1);
    const auto sent = received(dj::ACTION_file_prelisten);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].value.text, path(tracks[1]));
}

TEST_F(BrowserReactionsTest, InstanceBroadcastsSetOptionsAndIgnoreTheirSender)
{
    browser_view* browser = makeBrowser();
    QAction* eight = item(browser, QStringLiteral("8s"));
    QAction* repeat = item(browser, QStringLiteral("Repeat"));
    ASSERT_TRUE(eight && repeat);
    ASSERT_FALSE(eight->isChecked());
    QSignalSpy fadeTriggered(eight, &QAction::triggered);
    QSignalSpy repeatTriggered(repeat, &QAction::triggered);
    // Any id other than the browser's own counts as another instance.
    const QString other = QStringLiteral("{another-browser}");
    struct Case {
        const char* name;
        QString sender;
        QVariant extra;
        bool parserFlag;
        bool eightChecked;
        bool repeatChecked;
    };
    // Cases run in order and build on each other, so 8s stays checked from the third case on.
    // Without an extra value, the broadcast sets Repeat to parser_flag; a broadcast carrying the
    // browser's own id changes nothing either way.
    const Case cases[] = {
        {"own id", browser->instanceId(), QStringLiteral("8s"), true, false, false},
        {"a fade text no item has", other, QStringLiteral("3s"), true, false, false},
        {"8s", other, QStringLiteral("8s"), true, true, false},
        {"repeat on", other, QVariant(), true, true, true},
        {"repeat, own id", browser->instanceId(), QVariant(), false, true, true},
        {"repeat off", other, QVariant(), false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dj::control_value value;
        value.text = c.sender;
        value.extra = c.extra;
        value.parser_flag = c.parserFlag;
        action(dj::ACTION_browser_updateview, 0, value);
        EXPECT_EQ(eight->isChecked(), c.eightChecked);
        EXPECT_EQ(repeat->isChecked(), c.repeatChecked);
    }
    // The items' own handlers did not run: nothing was sent on.
    EXPECT_EQ(fadeTriggered.count(), 0);
    EXPECT_EQ(repeatTriggered.count(), 0);
    EXPECT_TRUE(window->received.empty());
    EXPECT_TRUE(engine->commands().empty());
}

TEST_F(BrowserReactionsTest, TreeEditBroadcastsAreRepeatedInTheOtherInstances)
{
    const QString folder = QDir::homePath() + QStringLiteral("/Sets");
    QDir().mkpath(folder);
    // The favourite folder adds an eighth root at row 7, which the rename and delete steps address
    // by row.
    library()->AddFavoriteFolder(folder, QStringLiteral("My sets"));
    const QString playlists = dj::get_user_directory() + QStringLiteral("/Playlist");
    createFile(playlists + QStringLiteral("/Friday.m3u"));
    browser_view* browser = makeBrowser();
    // Every broadcast carries this second browser's instance id, so the sender ignores it and the
    // first browser repeats it.
    browser_view* sender = makeBrowser(QStringLiteral("1"));
    const QAbstractItemModel* model = browser->tree()->model();
    const QModelIndex playlistsNode = node(browser, QStringLiteral("Playlists"));
    ASSERT_EQ(model->rowCount(), 8);
    ASSERT_EQ(model->rowCount(playlistsNode), 1);
    auto broadcast = [&](dj::UIActionEnum code, bool playlist, const QVariant& extra) {
        dj::control_value value;
        value.text = sender->instanceId();
        value.temporary = playlist;
        value.extra = extra;
        action(code, 0, value);
    };
    // An index from the sender's own model, taken before any change, is what the rename and delete
    // broadcasts carry.
    const QModelIndex sendersFavourite = sender->tree()->model()->index(7, 0);
    const QModelIndex sendersPlaylist = node(sender, QStringLiteral("Playlists/Friday.m3u"));
    ASSERT_TRUE(sendersPlaylist.isValid());

    // A new playlist: a node for its path (not in the sender, which made it).
    const QString saturday = playlists + QStringLiteral("/Saturday.m3u");
    // Saturday.m3u is never written: the node comes from the path in the broadcast alone.
    broadcast(dj::ACTION_browser_additem, true, saturday);
    ASSERT_EQ(model->rowCount(node(browser, QStringLiteral("Playlists"))), 2);
    EXPECT_TRUE(node(browser, QStringLiteral("Playlists/Saturday.m3u")).isValid());
    EXPECT_FALSE(node(sender, QStringLiteral("Playlists/Saturday.m3u")).isValid());

    // A renamed favourite: the name the library now holds.
    library()->RenameFavoriteFolder(folder, QStringLiteral("Weekend"));
    broadcast(dj::ACTION_browser_renameitem, false, QVariant::fromValue(sendersFavourite));
    EXPECT_EQ(model->index(7, 0).data().toString(), QStringLiteral("Weekend"));

    // A deletion whose node cannot be told (no index) leaves the current
    // favourite alone, in the tree and in the library.
    browser->tree()->setCurrentIndex(model->index(7, 0));
    broadcast(dj::ACTION_browser_deleteitem, false, QVariant());
    broadcast(dj::ACTION_browser_deleteitem, false, QStringLiteral("not an index"));
    EXPECT_EQ(model->rowCount(), 8);
    // The library still lists 3 favourite folders, so the ignored deletions removed nothing there
    // either.
    EXPECT_EQ(library()->GetFavoriteFolderList().size(), 3);

    // A deleted favourite, named by the sender's own index.
    broadcast(dj::ACTION_browser_deleteitem, false, QVariant::fromValue(sendersFavourite));
    EXPECT_EQ(model->rowCount(), 7);

    // A deleted playlist: the tree asks first.
    orvane::test::views::answerNextModal(
        [](QWidget* box) { EXPECT_TRUE(orvane::test::views::pressButton(box, QStringLiteral("Delete"))); });
    // The receiving tree asks before deleting; the sender's tree keeps its node.
    broadcast(dj::ACTION_browser_deleteitem, true, QVariant::fromValue(sendersPlaylist));
    EXPECT_FALSE(node(browser, QStringLiteral("Playlists/Friday.m3u")).isValid());
    EXPECT_TRUE(node(sender, QStringLiteral("Playlists/Friday.m3u")).isValid());
}

TEST_F(BrowserReactionsTest, BpmAndRepaintActionsReachTheTable)
{
    TrackList tracks = knownTracks(3);
    show(tracks);
    struct Case {
        const char* name;
        dj::UIActionEnum code;
        int kind;
        bool advised;
        bool repainted;
    };
    // Every BPM action with a string value makes tracks[1] the Match reference and repaints, and
    // edit_bpm does both with an auto value too; double and modify with auto or set values do
    // neither. show_panel and update_all_tracks_tables only repaint.
    const Case cases[] = {
        {"69", dj::ACTION_edit_bpm, dj::VALUE_auto, true, true},
        {"150 string", dj::ACTION_double_bpm, dj::VALUE_string, true, true},
        {"151 string", dj::ACTION_divide_bpm, dj::VALUE_string, true, true},
        {"152 string", dj::ACTION_modify_bpm, dj::VALUE_string, true, true},
        {"150 auto", dj::ACTION_double_bpm, dj::VALUE_auto, false, false},
        {"152 set", dj::ACTION_modify_bpm, dj::VALUE_set, false, false},
        {"76", dj::ACTION_show_panel, dj::VALUE_auto, false, true},
        {"176", dj::ACTION_update_all_tracks_tables, dj::VALUE_auto, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const TrackPtr& track : tracks)
            track->setMatchReference(QString());
        // A browser per case, freed by unique_ptr when the iteration ends, so repaint counts and
        // references start fresh.
        std::unique_ptr<browser_view> browser(makeBrowser());
        QSignalSpy repaints(browser->table()->model(), &QAbstractItemModel::layoutChanged);
        dj::control_value value;
        value.kind = c.kind;
        value.text = path(tracks[1]);
        action(c.code, 1, value);
        EXPECT_EQ(referenceOf(browser.get()), c.advised ? path(tracks[1]) : QString());
        EXPECT_EQ(repaints.count() > 0, c.repainted);
    }
}

TEST_F(BrowserReactionsTest, FocusEventsOnTreeAndTableMoveTheFocusFlag)
{
    show(knownTracks(3));
    browser_view* browser = makeBrowser();
    showAt(browser, 1000, 300);
    // The window must be active for setFocus to take effect; each wait allows up to 120000 ms for
    // the focus events.
    ASSERT_TRUE(window->showActive());
    browser->table()->setFocus(Qt::MouseFocusReason);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !browser->treeHasFocus(); }, 120000));
    EXPECT_TRUE(browser->table()->hasFocus()) << "the filter kept the event";
    browser->tree()->setFocus(Qt::MouseFocusReason);
    EXPECT_TRUE(QTest::qWaitFor([&] { return browser->treeHasFocus(); }, 120000));
    EXPECT_TRUE(browser->tree()->hasFocus());
}

TEST_F(BrowserReactionsTest, MappingModeHostsTheFactorysEditor)
{
    browser_view* browser = makeBrowser();
    showAt(browser, 1000, 300);
    QWidget* searchColumn = browser->findChild<QWidget*>(QStringLiteral("search_column"));
    ASSERT_NE(searchColumn, nullptr);
    // The page listens on the global settings' mapping_mode_finished, and each emission carries
    // whether mapping completed.
    QSignalSpy finished(&dj::global_settings, &dj::app_settings::mapping_mode_finished);
    // Two distinct pointers that the test editor only records and compares; nothing here
    // dereferences them.
    auto* first = reinterpret_cast<dj::MappingData*>(0x1000);
    auto* second = reinterpret_cast<dj::MappingData*>(0x2000);

    // Without a factory the page hears "not completed" at once.
    emit dj::global_settings.mapping_mode_changed(first);
    ASSERT_EQ(finished.count(), 1);
    EXPECT_FALSE(finished[0][0].toBool());
    EXPECT_TRUE(browser->splitter()->isVisible());
    EXPECT_TRUE(searchColumn->isVisible());
    EXPECT_EQ(browser->findChild<TestMappingEditor*>(), nullptr);
    finished.clear();

    // Leaving without an editor changes nothing and says nothing.
    browser->received_mapping_mode_finished(true);
    EXPECT_EQ(finished.count(), 0);
    EXPECT_TRUE(browser->splitter()->isVisible());

    // With the factory installed, the request builds the editor inside the browser's layout and
    // hides the splitter and search column in its place.
    dj::view::setMappingEditorFactory(testEditorFactory());
    emit dj::global_settings.mapping_mode_changed(first);
    QPointer<TestMappingEditor> editor = browser->findChild<TestMappingEditor*>();
    ASSERT_FALSE(editor.isNull());
    EXPECT_FALSE(browser->splitter()->isVisible());
    EXPECT_FALSE(searchColumn->isVisible());
    EXPECT_TRUE(editor->isVisible());
    // indexOf is not -1, so the editor sits in the browser's own layout.
    EXPECT_GE(browser->layout()->indexOf(editor), 0);
    EXPECT_EQ(editor->started, std::vector<dj::MappingData*>{first});
    EXPECT_EQ(finished.count(), 0);

    // A second request while editing restarts the same editor.
    emit dj::global_settings.mapping_mode_changed(second);
    EXPECT_EQ(browser->findChildren<TestMappingEditor*>().size(), 1);
    EXPECT_EQ(editor->started, (std::vector<dj::MappingData*>{first, second}));

    // Finishing restores the splitter and search column and reports true; the editor is destroyed
    // later, so the QPointer is polled until it goes null, leaving two layout items.
    emit editor->mappingFinished(true);
    ASSERT_EQ(finished.count(), 1);
    EXPECT_TRUE(finished[0][0].toBool());
    EXPECT_TRUE(browser->splitter()->isVisible());
    EXPECT_TRUE(searchColumn->isVisible());
    EXPECT_TRUE(QTest::qWaitFor([&] { return editor.isNull(); }, 120000));
    EXPECT_EQ(browser->layout()->count(), 2);

    // A later request makes a new editor; its "cancel" reaches the page.
    emit dj::global_settings.mapping_mode_changed(second);
    editor = browser->findChild<TestMappingEditor*>();
    ASSERT_FALSE(editor.isNull());
    emit editor->mappingFinished(false);
    ASSERT_EQ(finished.count(), 2);
    EXPECT_FALSE(finished[1][0].toBool());
    EXPECT_TRUE(QTest::qWaitFor([&] { return editor.isNull(); }, 120000));
}

TEST_F(BrowserReactionsTest, TheEnginesBrowseEchoMovesTheTable)
{
    show(knownTracks(10));
    browser_view* browser = makeBrowser();
    showAt(browser, 1000, 300);
    browser->FocusChanged(false);
    browser->table()->selectRow(3);
    // The action goes to the window, through the engine and back as an echo, and settle lets that
    // round trip finish. Increment moves row 3 to 4, then decrement moves it back to 3.
    for (auto [kind, row] : {std::pair{dj::VALUE_increment, 4}, std::pair{dj::VALUE_decrement, 3}}) {
        dj::control_value value;
        value.kind = kind;
        window->receive_action(dj::ACTION_browser_up_down, 0, value);
        engine->settle();
        EXPECT_EQ(browser->table()->selectedRows(), QList<int>{row});
    }
}

TEST_F(BrowserReactionsTest, LibraryNoticesReachTheTable)
{
    TrackList tracks = knownTracks(3);
    show(tracks);
    browser_view* browser = makeBrowser();
    window->received.clear();
    // Track 1's title is changed in place; UpdateTrackList must report the change as changed data
    // and send one total whose text is the model's total time string.
    tracks[1]->setColumn(COLUMN_title, QStringLiteral("Renamed"));
    QSignalSpy changed(browser->table()->model(), &QAbstractItemModel::dataChanged);
    browser->UpdateTrackList(TrackList{tracks[1]}, true);
    EXPECT_GT(changed.count(), 0);
    const auto totals = received(dj::ACTION_browser_displayTracks_number_duration);
    ASSERT_EQ(totals.size(), 1u);
    EXPECT_EQ(totals[0].value.text, browser->table()->trackModel()->GetTotalTimeString());

    // An empty shown list sends no total.
    show({});
    window->received.clear();
    browser->UpdateTrackList(TrackList{}, true);
    EXPECT_TRUE(received(dj::ACTION_browser_displayTracks_number_duration).empty());
}

}  // namespace
}  // namespace browser_test

#include "browser_view_reactions_test.moc"
