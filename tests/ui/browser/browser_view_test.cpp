// The browser frame in the skin's test window over a real library: its
// widget tree against a fixture, the button and search columns, the routes
// to and from the main window, the resize rules, the scroll sliders, the
// relays and the global-search setting.
#include "ui/browser/browser_view.h"

#include "browser_in_window_fixture.h"

#include "app/base/app_settings.h"
#include "app/base/settings_manager.h"
#include "ui/browser/explorer_tree_view.h"
#include "ui/browser/icon_button.h"
#include "ui/support/skin_test_window.h"
#include "ui/support/widget_tree_dump.h"

#include <QtTest/QSignalSpy>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QSlider>
#include <QtWidgets/QSplitter>

#include <functional>
#include <thread>

namespace browser_test {
namespace {

using dj::view::browser_view;

// Three semicolon-separated fields: a channel field, a font string and a colour; "default" as the
// channel field gives channel 0.
const QString kDescriptor = QStringLiteral("default;Arial,8,-1,5,50,0,0,0,0,0;#000000");

// Joins a file name onto the fixture directory that the build passes in as BROWSER_TEST_FIXTURES.
QString fixture(const char* name) { return QStringLiteral(BROWSER_TEST_FIXTURES "/") + QLatin1String(name); }

using BrowserViewTest = BrowserWindowTest;

TEST_F(BrowserViewTest, TheStandardLayoutMatchesItsTree)
{
    // The tree has the focus at the end of construction: it and its slider
    // take the highlight colour.
    const QString highlight = QStringLiteral("#1F1F1F");
    // Set before makeBrowser so that the browser built next reads this colour.
    dj::global_settings.browser.update([&highlight](dj::cfg_browser& b) { b.highlight_color = highlight; });
    browser_view* browser = makeBrowser();
    // Compares the browser's widget tree with the dump stored in the fixture file.
    EXPECT_TRUE(orvane::test::views::treeMatchesFixture(browser, fixture("browser_view.tree")));

    // What the dump does not show: the splitter, the fonts, the palette.
    QSplitter* splitter = browser->splitter();
    EXPECT_EQ(splitter->orientation(), Qt::Horizontal);
    EXPECT_EQ(splitter->handleWidth(), 1);
    ASSERT_EQ(splitter->count(), 2);
    EXPECT_EQ(splitter->widget(0)->objectName(), QStringLiteral("left_pane"));
    // The stretches 20 and 80 split the extra width 1:4, so the left pane takes a fifth of it.
    EXPECT_EQ(splitter->widget(0)->sizePolicy().horizontalStretch(), 20);
    EXPECT_EQ(splitter->widget(1)->sizePolicy().horizontalStretch(), 80);
    QFont arial;
    // The same font string that kDescriptor carries in its second field.
    ASSERT_TRUE(arial.fromString(QStringLiteral("Arial,8,-1,5,50,0,0,0,0,0")));
    auto* folders = browser->findChild<QLabel*>(QStringLiteral("folders_label"));
    auto* search = browser->findChild<QLabel*>(QStringLiteral("search_label"));
    ASSERT_TRUE(folders && search);
    EXPECT_EQ(folders->text(), QStringLiteral("FOLDERS"));
    EXPECT_EQ(search->text(), QStringLiteral("SEARCH:"));
    for (QWidget* widget : {static_cast<QWidget*>(folders), static_cast<QWidget*>(search),
                            static_cast<QWidget*>(browser->table()),
                            static_cast<QWidget*>(browser->table()->horizontalHeader())})
        EXPECT_EQ(widget->font(), arial) << widget->objectName().toStdString();
    for (QWidget* widget : {static_cast<QWidget*>(browser->tree()), static_cast<QWidget*>(browser->table()),
                            static_cast<QWidget*>(browser->searchEdit())}) {
        // Only the tree takes the highlight colour, because it holds the focus; the table and the
        // search edit stay black.
        EXPECT_EQ(widget->palette().color(QPalette::Window),
                  widget == browser->tree() ? QColor::fromString(highlight) : QColor(Qt::black));
        EXPECT_EQ(widget->palette().color(QPalette::Text), QColor(Qt::white));
        EXPECT_EQ(widget->palette().color(QPalette::Mid), QColor(Qt::transparent));
    }
    // The highlight brush is a two-stop gradient, and the test compares its stops exactly.
    EXPECT_EQ(browser->browserPalette().brush(QPalette::Highlight).gradient()->stops(),
              (QGradientStops{{0.0, QColor(0x49, 0x9E, 0xB5)}, {1.0, QColor(0x1C, 0x1A, 0x1E)}}));
    for (QAbstractItemView* view : {static_cast<QAbstractItemView*>(browser->tree()),
                                    static_cast<QAbstractItemView*>(browser->table())}) {
        // The vertical scroll bars stay off; the browser's own sliders take their place (see the
        // slider test below).
        EXPECT_EQ(view->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        EXPECT_TRUE(view->horizontalScrollBar()->styleSheet().contains(QLatin1String("h_scroll_thumb.png")));
        EXPECT_EQ(view->focusPolicy(), Qt::ClickFocus);
    }
    EXPECT_TRUE(browser->treeHasFocus());
    EXPECT_EQ(browser->tree()->currentIndex().row(), 0);
}

TEST_F(BrowserViewTest, TheButtonsSitInTheirColumnsWithTheirPicturesAndTips)
{
    browser_view* browser = makeBrowser();
    struct Case {
        browser_view::Button button;
        const char* picture;  // normal picture
        const char* tip;
        bool shown;
    };
    // Two buttons have empty tips. The shown column is the state before the browser is laid out,
    // not after any resize.
    const Case cases[] = {
        {browser_view::ExtendBrowserButton, ":/sampler/extend_library_normal.png", "Extend Browser", true},
        {browser_view::Favorite, ":/sampler/favorite_normal.png", "Add as favorite folder", true},
        {browser_view::CreatePlaylistButton, ":/sampler/create_plst_normal.png", "Create Playlist", false},
        {browser_view::ClearPlayed, ":/sampler/clear_played_normal.png", "Clear Played Tracks", false},
        {browser_view::PlaylistManagement, ":/sampler/playlist_mgmt_normal.png", "", false},
        {browser_view::Party, ":/sampler/playlist_party_nomal.png", "", true},
        {browser_view::ManageLibrary, ":/sampler/library_mgr_nomal.png", "Manage Library", true},
        {browser_view::StopAnalysis, ":/sampler/stop_analyze_normal.png", "Stop analyze", false},
        {browser_view::ClearSearch, ":/sampler/clear_search_txt_normal.png", "Clear Search", true},
        {browser_view::SearchOptions, ":/sampler/search2.png", "Search Options", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.picture);
        IconButton* button = browser->button(c.button);
        ASSERT_NE(button, nullptr);
        EXPECT_TRUE(button->styleSheet().contains(QLatin1String(c.picture)));
        // An empty size hint means the picture was not found; the automix button below is expected
        // to have exactly that.
        EXPECT_FALSE(button->sizeHint().isEmpty()) << "picture not found";
        EXPECT_EQ(button->toolTip(), QLatin1String(c.tip));
        // isHidden is used rather than isVisible, because nothing is visible until the browser is
        // shown.
        EXPECT_EQ(!button->isHidden(), c.shown);
    }

    // The column's order, the stretch before the last two.
    auto* column = browser->findChild<QWidget*>(QStringLiteral("button_column"));
    ASSERT_NE(column, nullptr);
    QLayout* layout = column->layout();
    const QList<browser_view::Button> order{browser_view::ExtendBrowserButton, browser_view::Favorite,
                                            browser_view::CreatePlaylistButton, browser_view::ClearPlayed,
                                            browser_view::PlaylistManagement, browser_view::Party};
    // Nine items: the six buttons in order, a stretch at index 6, then ManageLibrary and
    // StopAnalysis.
    ASSERT_EQ(layout->count(), 9);
    for (int i = 0; i < order.size(); ++i)
        EXPECT_EQ(layout->itemAt(i)->widget(), browser->button(order[i])) << i;
    // The spacer pushes the last two buttons to the far end of the column.
    EXPECT_NE(layout->itemAt(6)->spacerItem(), nullptr);
    EXPECT_EQ(layout->itemAt(7)->widget(), browser->button(browser_view::ManageLibrary));
    EXPECT_EQ(layout->itemAt(8)->widget(), browser->button(browser_view::StopAnalysis));

    // The automix button: a hidden child outside every layout, no pictures.
    IconButton* automix = browser->button(browser_view::Automix);
    EXPECT_EQ(automix->parentWidget(), browser);
    EXPECT_TRUE(automix->isHidden());
    EXPECT_TRUE(automix->sizeHint().isEmpty());

    // The search column and its small buttons, once laid out.
    showAt(browser, 1280, 300);
    auto* search = browser->findChild<QWidget*>(QStringLiteral("search_column"));
    ASSERT_NE(search, nullptr);
    EXPECT_EQ(search->width(), 150);
    for (browser_view::Button small : {browser_view::ClearSearch, browser_view::SearchOptions})
        EXPECT_EQ(browser->button(small)->size(), QSize(9, 9));
    // The options menu the browser exposes is the same object the button pops up.
    EXPECT_EQ(browser->searchOptionsMenu(), browser->button(browser_view::SearchOptions)->menu());
}

TEST_F(BrowserViewTest, TheBrowserTalksToTheMainWindowBothWays)
{
    browser_view* browser = makeBrowser();
    // makeBrowser with no descriptor gives channel 0.
    ASSERT_EQ(browser->channel(), 0);

    dj::control_value value;
    value.value = 1;
    // do_action reaches the engine with the channel given in the signal (1), not the browser's own
    // channel.
    emit browser->do_action(dj::ACTION_play, 1, value);
    const auto commands = engine->commands(dj::ACTION_play);
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0].channel, 1);

    // send_error is relayed to the window, which keeps the code and the text.
    emit browser->send_error(dj::DJErrorEnum(3), 2, QStringLiteral("broken"));
    ASSERT_EQ(window->relayedErrors.size(), 1u);
    EXPECT_EQ(window->relayedErrors[0].code, 3);
    EXPECT_EQ(window->relayedErrors[0].value.toString(), QStringLiteral("broken"));

    // The window's three signals reach the browser (disconnect says whether
    // the connection existed).
    using dj::view::GUIView;
    // disconnect returns true only when the connection existed, so each call checks that it was
    // made; it also removes that connection for the rest of the test.
    EXPECT_TRUE(QObject::disconnect(window.get(), &GUIView::send_audio_property_changed, browser,
                                    &browser_view::received_audio_property_changed));
    EXPECT_TRUE(QObject::disconnect(window.get(), &GUIView::send_ui_action, browser, &browser_view::received_ui_action));
    // The private UI action goes to the same slot as the public one.
    EXPECT_TRUE(
        QObject::disconnect(window.get(), &GUIView::send_private_ui_action, browser, &browser_view::received_ui_action));
}

TEST_F(BrowserViewTest, ABrowserWithoutMainWindowIsBuiltAndSendsNothing)
{
    // A plain QWidget host, so the browser finds no main window to connect to.
    QWidget host;
    auto* browser = new browser_view(&host, kDescriptor);
    // With no main window, neither signal has any connection, so disconnecting them returns false.
    EXPECT_FALSE(QObject::disconnect(browser, &browser_view::do_action, nullptr, nullptr));
    EXPECT_FALSE(QObject::disconnect(browser, &browser_view::send_error, nullptr, nullptr));
    emit browser->do_action(dj::ACTION_play, 1, dj::control_value());
    browser->LoadingFilesMessageSlot(QStringLiteral("loading"));
    EXPECT_TRUE(engine->commands().empty());
    // Neither the engine nor the window hears of the action or the loading message.
    EXPECT_TRUE(window->received.empty());
}

TEST_F(BrowserViewTest, ButtonsAppearFromTheirHeights)
{
    TrackList tracks = knownTracks(3);
    show(tracks);
    struct Case {
        const char* name;
        browser_view::Button button;
        bool selectRow;
        int playedTracks;
        int height;
        bool shown;
    };
    // Limits traced from the cases: create-playlist needs a selected row and a height of at least
    // 191, clear-played needs a played track and at least 228, manage-library needs at least 174.
    const Case cases[] = {
        {"create playlist 190", browser_view::CreatePlaylistButton, true, 0, 190, false},
        {"create playlist 191", browser_view::CreatePlaylistButton, true, 0, 191, true},
        {"clear played 227", browser_view::ClearPlayed, false, 1, 227, false},
        {"clear played 228", browser_view::ClearPlayed, false, 1, 228, true},
        {"clear played, none played", browser_view::ClearPlayed, false, 0, 1000, false},
        {"manage library 173", browser_view::ManageLibrary, false, 0, 173, false},
        {"manage library 174", browser_view::ManageLibrary, false, 0, 174, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (int n = 0; n < tracks.size(); ++n)
            tracks[n]->setPlayedSinceStart(n < c.playedTracks);
        // A fresh browser for each case, so that no visibility carries over from the case before.
        browser_view* browser = makeBrowser();
        showAt(browser, 1000, 400);
        if (c.selectRow)
            browser->table()->selectRow(0);
        // From the other side of the limit, so the button has to change.
        browser->resize(1000, c.shown ? 100 : 400);
        browser->resize(1000, c.height);
        EXPECT_EQ(browser->button(c.button)->isVisible(), c.shown);
        if (c.button == browser_view::CreatePlaylistButton) {
            // tallEnough follows the same 191-pixel limit as the create-playlist button.
            EXPECT_EQ(browser->tallEnough(), c.shown);
        }
        delete browser;
    }
}

// One browser through changes of the marks and of the shown list, each
// followed by a resize: the clear-played button follows every one of them,
// never an answer from before the change.
TEST_F(BrowserViewTest, TheClearPlayedButtonFollowsTheMarksOfTheShownList)
{
    const TrackList tracks = knownTracks(3);
    // A track of no list (a deck's file outside the library).
    const auto elsewhere =
        TrackPtr::create(QFileInfo(QDir::homePath() + QStringLiteral("/elsewhere.mp3")), false, false);
    show(tracks);
    browser_view* browser = makeBrowser();
    showAt(browser, 1000, 400);
    struct Case {
        const char* name;
        std::function<void()> change;
        bool shown;
    };
    // The cases run in order on one browser and each builds on the state the one before left, so
    // they cannot be reordered or run alone.
    const Case cases[] = {
        {"nothing played", [] {}, false},
        {"a shown track played", [&] { library()->UpdatePlayedTrack(path(tracks[1])); }, true},
        {"all cleared", [] { library()->ClearPlayedTracks(); }, false},
        {"a track of no list played", [&] { elsewhere->setPlayedSinceStart(true); }, false},
        {"the shown list now holds it", [&] { show(tracks + TrackList{elsewhere}); }, true},
        {"the list without it again", [&] { show(tracks); }, false},
        {"the last shown track marked", [&] { tracks[2]->setPlayedSinceStart(true); }, true},
        {"its mark taken back", [&] { tracks[2]->setPlayedSinceStart(false); }, false},
        {"a shown track marked on another thread",
         [&] { std::thread([&] { tracks[0]->setPlayedSinceStart(true); }).join(); }, true},
        {"the shown list emptied", [] { show({}); }, false},
        {"the list back", [&] { show(tracks); }, true},
        {"the marked track removed from the library and the list",
         [&] {
             // Removed from the library first, then from the shown list; with the only marked
             // track gone, the button hides.
             library()->m_allTracksRemove(path(tracks[0]));
             show({tracks[1], tracks[2]});
         },
         false},
    };
    int height = 400;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.change();
        // Alternating between 400 and 401 makes every resize a real size change, because resizing
        // to the current size sends no resize event.
        height = height == 400 ? 401 : 400;  // a new height: a resize event
        browser->resize(1000, height);
        EXPECT_EQ(browser->button(browser_view::ClearPlayed)->isVisible(), c.shown);
    }
    delete browser;
}

TEST_F(BrowserViewTest, TheSlidersFollowTheirViewsWithoutLooping)
{
    // 200 rows, so that the table has something to scroll.
    show(knownTracks(200));
    browser_view* browser = makeBrowser();
    showAt(browser, 1000, 300);
    browser->table()->UpdateData();
    QCoreApplication::processEvents();

    // The range rules (both views alike).
    struct Range {
        int min, max;
        bool shown;
    };
    using Follow = void (browser_view::*)(int, int);
    struct Pair {
        const char* name;
        QAbstractItemView* view;
        QSlider* slider;
        Follow follow;
    };
    for (const Pair& p : {Pair{"tree", browser->tree(), browser->treeSlider(), &browser_view::setTreeVertScrollVisible},
                          Pair{"table", browser->table(), browser->tableSlider(),
                               &browser_view::setTableVertScrollVisible}}) {
        SCOPED_TRACE(p.name);
        EXPECT_FALSE(p.view->verticalScrollBar()->isVisible());
        EXPECT_TRUE(p.slider->invertedAppearance());
        // The slider is shown exactly when the two bounds differ. (5, 5) hides it, and (9, 3)
        // shows it yet leaves the maximum at 10.
        for (const Range& r : {Range{0, 0, false}, Range{0, 10, true}, Range{5, 5, false}, Range{0, 10, true},
                               Range{9, 3, true}}) {
            (browser->*p.follow)(r.min, r.max);
            EXPECT_EQ(!p.slider->isHidden(), r.shown) << r.min << "," << r.max;
            if (r.shown) {
                EXPECT_EQ(p.slider->maximum(), 10);
            }
        }

        // One signal each way, no loop.
        QScrollBar* bar = p.view->verticalScrollBar();
        bar->setRange(0, 10);
        // Counting both signals shows that a move on one side makes exactly one move on the other
        // and does not echo back.
        QSignalSpy barMoves(bar, &QScrollBar::valueChanged);
        QSignalSpy sliderMoves(p.slider, &QSlider::valueChanged);
        p.slider->setValue(7);
        EXPECT_EQ(bar->value(), 7);
        bar->setValue(3);
        EXPECT_EQ(p.slider->value(), 3);
        // Two each: the slider change at 7 and its mirror on the bar, then the bar change at 3 and
        // its mirror on the slider. A loop would add more.
        EXPECT_EQ(barMoves.count(), 2);
        EXPECT_EQ(sliderMoves.count(), 2);
    }

    // The table's real range, from its 200 rows, reaches its slider.
    browser->table()->doItemsLayout();
    QCoreApplication::processEvents();
    ASSERT_GT(browser->table()->verticalScrollBar()->maximum(), 0);
    EXPECT_TRUE(browser->tableSlider()->isVisible());
    EXPECT_EQ(browser->tableSlider()->maximum(), browser->table()->verticalScrollBar()->maximum());

    // The wheel over the table scrolls it, and the slider follows.
    dj::view::TrackListView* table = browser->table();
    QScrollBar* bar = table->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    bar->setValue(0);
    QSignalSpy sliderMoves(browser->tableSlider(), &QSlider::valueChanged);
    const QPoint centre = table->viewport()->rect().center();
    // An angle delta of -120 is one wheel notch toward the end of the list.
    QWheelEvent wheel(centre, table->viewport()->mapToGlobal(centre), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(table->viewport(), &wheel);
    EXPECT_GT(bar->value(), 0);
    EXPECT_EQ(browser->tableSlider()->value(), bar->value());
    // One notch gives a single slider change, matching the bar.
    EXPECT_EQ(sliderMoves.count(), 1);
}

TEST_F(BrowserViewTest, RelaysReachTheMainWindow)
{
    // Lengths of 180 and 270 seconds make up the total-time text checked below.
    show({knownTrack(QStringLiteral("A"), {{COLUMN_length, QStringLiteral("180")}}),
          knownTrack(QStringLiteral("B"), {{COLUMN_length, QStringLiteral("270")}})});
    browser_view* browser = makeBrowser();
    // A second browser on channel 1, to show which browser's loading message is taken.
    browser_view* second = makeBrowser(QStringLiteral("1"));
    // Clears what the window received while the two browsers were being built.
    window->received.clear();

    emit browser->table()->trackModel()->sendLoadingMessage(QStringLiteral("Loading 3 files"));
    emit second->table()->trackModel()->sendLoadingMessage(QStringLiteral("from channel 1"));
    auto loading = received(dj::ACTION_loading_files);
    // Only one loading action arrives, on channel 0, carrying the first browser's text.
    ASSERT_EQ(loading.size(), 1u);
    EXPECT_EQ(loading[0].channel, 0);
    EXPECT_EQ(loading[0].value.text, QStringLiteral("Loading 3 files"));

    emit browser->table()->updateTotalTime();
    auto total = received(dj::ACTION_browser_displayTracks_number_duration);
    ASSERT_EQ(total.size(), 1u);
    EXPECT_EQ(total[0].value.text, browser->table()->trackModel()->GetTotalTimeString());
    // The total time starts with the count of the two shown tracks.
    EXPECT_TRUE(total[0].value.text.startsWith(QLatin1String("2 songs, "))) << total[0].value.text.toStdString();

    struct Case {
        const char* names;
        int channel;
    };
    // The panel-name string decides the channel: the left pair gives 1 and the right pair gives 2.
    // The whole string goes out as the action's text.
    for (const Case& c : {Case{"left_browser_arr^left_disk", 1}, Case{"right_browser_arr^right_disk", 2}}) {
        SCOPED_TRACE(c.names);
        window->received.clear();
        browser->setPanelNames(QString::fromLatin1(c.names));
        browser->ShowDeckPanel();
        auto shown = received(dj::ACTION_show_panel);
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].channel, c.channel);
        EXPECT_EQ(shown[0].value.text, QLatin1String(c.names));

        window->received.clear();
        // In learn mode ShowDeckPanel sends nothing and emits control_learned with the action and
        // channel instead.
        dj::global_settings.learn_mode = true;
        QSignalSpy learned(&dj::global_settings, &dj::app_settings::control_learned);
        browser->ShowDeckPanel();
        // Learn mode is switched off before the assertions, so a failing ASSERT cannot leave it on
        // for later tests.
        dj::global_settings.learn_mode = false;
        EXPECT_TRUE(window->received.empty());
        ASSERT_EQ(learned.count(), 1);
        EXPECT_EQ(learned[0][0].value<dj::UIActionEnum>(), dj::ACTION_show_panel);
        EXPECT_EQ(learned[0][1].toInt(), c.channel);
    }
}

TEST_F(BrowserViewTest, TheGlobalSearchSettingIsReadAndRepaired)
{
    struct Case {
        const char* stored;  // null: no such key
        bool flag;
        const char* after;
    };
    auto* settings = dj::settings_manager::instance();
    // A set flag checks "All Songs", whose switch writes it back as "1".
    for (const Case& c : {Case{nullptr, true, "1"}, Case{"0", false, "0"}, Case{"2", true, "1"},
                          Case{"abc", true, "1"}}) {
        SCOPED_TRACE(c.stored ? c.stored : "missing");
        if (c.stored)
            settings->set_property(dj::SETTINGS_browser, QStringLiteral("global-search"), QString::fromLatin1(c.stored));
        else
            ASSERT_TRUE(settings->get_property(dj::SETTINGS_browser, QStringLiteral("global-search")).isEmpty());
        // The flag starts as the opposite of the expected result, so a pass proves construction
        // set it.
        dj::global_settings.browser.update([&c](dj::cfg_browser& b) { b.global_search = !c.flag; });
        // The setting is read while the browser is built, so building and deleting it is enough.
        delete makeBrowser();
        EXPECT_EQ(dj::global_settings.browser.get().global_search, c.flag);
        EXPECT_EQ(settings->get_property(dj::SETTINGS_browser, QStringLiteral("global-search")),
                  QLatin1String(c.after));
    }
}

TEST_F(BrowserViewTest, AShortDescriptorTakesTheBuiltInFields)
{
    QFont arial;
    ASSERT_TRUE(arial.fromString(QStringLiteral("Arial,8,-1,5,50,0,0,0,0,0")));
    struct Case {
        const char* descriptor;
        int channel;
    };
    // An empty descriptor gives channel 0. A descriptor without a colour field, or without a font
    // field too, takes Arial and black.
    for (const Case& c : {Case{"", 0}, Case{"2", 2}, Case{"2;Arial,8,-1,5,50,0,0,0,0,0", 2}}) {
        SCOPED_TRACE(c.descriptor);
        browser_view* browser = makeTestBrowser(window.get(), QString::fromLatin1(c.descriptor));
        EXPECT_EQ(browser->channel(), c.channel);
        EXPECT_EQ(browser->textFont(), arial);
        EXPECT_EQ(browser->colour(), QColor(Qt::black));
        EXPECT_EQ(browser->browserPalette().color(QPalette::BrightText), QColor(Qt::black));
        delete browser;
    }
}

}  // namespace
}  // namespace browser_test
