// The browser's focus looks (the focused half in the highlight colour, the
// engine told which half through browser_folder/files) and its reactions to
// changed settings: the database switch, the genre colours, the tag flag,
// the highlight colour.
#include "browser_options_fixture.h"

#include "library/db/library_db_test_support.h"
#include "library/models/browser_model.h"
#include "library/models/search_table_model.h"
#include "library/models/widgets/track_item_delegate.h"
#include "ui/browser/browser_focus_looks.h"
#include "ui/browser/explorer_tree_view.h"

#include <QtTest/QSignalSpy>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QSlider>

namespace browser_test {
namespace {

using dj::view::browser_view;

// The looks with "%K" for the half's colour, written out whole.
const QString kTreeLook = QStringLiteral(
    "QTreeView {border:0px solid transparent; background:%K ;}QTreeView::item {height: 16; margin-top: "
    "2px;margin-right: 0px}QTreeView::item:selected {background:qradialgradient(cx:0, cy:1, radius:0.5, stop:0 "
    "#396068, stop:0.5 #6A6A69, stop:1 #396068) ; border:1px solid transparent;}QTreeView::branch:!has-children "
    "{background :%K;}QTreeView::branch:has-children:!has-siblings:closed, "
    "QTreeView::branch:closed:has-children:has-siblings {background: %K; border-image: none;image: "
    "url(:/sampler/arrow_closed.png);}QTreeView::branch:open:has-children:!has-siblings, "
    "QTreeView::branch:open:has-children:has-siblings {background: %K; border-image: none;image: "
    "url(:/sampler/arrow_open.png);}QHeaderView::section "
    "{border-image:url(:/sampler/header_bgnd.png)repeat;padding-left:4px;}QHeaderView{border-image:url(:/sampler/"
    "header_bgnd.png);}");
// Like kTreeLook, this is a template whose "%K" marks where the half's colour goes.
const QString kScrollBarLook = QStringLiteral(
    "QScrollBar:horizontal { border-image: url(:/sampler/h_scroll_bgnd.png) ; height: 14px;  margin: 0px 0px 0px "
    "0px; background:%K ; } QScrollBar::handle:horizontal {min-width:6px; max-width:6px;height: 14px;  "
    "border-image:url(:/sampler/h_scroll_thumb.png)no-repeat; border-left: 1px transparent;border-right: 1px "
    "transparent; margin: 1px 0px 1px 0px; }  QScrollBar::add-line:horizontal {  border: 0px solid transparent; "
    "background: transparent;  width: 10px; subcontrol-position: right; subcontrol-origin: margin;} "
    "QScrollBar::sub-line:horizontal {  border: 0px solid transparent; background: transparent;  width: 10px; "
    "subcontrol-position: left;  subcontrol-origin: margin;} QScrollBar::add-page:horizontal, "
    "QScrollBar::sub-page:horizontal {    background: none;} ");
const QString kSliderLook = QStringLiteral(
    "QSlider:vertical { background: %K;width:14px;}QSlider::handle:vertical {  background: #82E8FF; border: 0px "
    "solid #5c5c5c; width:14px;height:6px;  margin: 0 -7px;}QSlider::groove:vertical {background: "
    "qradialgradient(cx:0.5, cy:0.5, radius:0.5, fx:0.5, fy:0.5,stop:0 #8B8B87, stop:1 #4F5348 );width:2px ;}");

// look is copied first because QString::replace changes the string in place and the constants are
// const. Every "%K" in the look is replaced, not just the first.
QString with(const QString& look, const QString& colour) { return QString(look).replace(QStringLiteral("%K"), colour); }

// SetUp installs this colour as the highlight. kPlainBackground is the colour expected on the
// unfocused half.
const QString kHighlightColour = QStringLiteral("#2A6E8C");
const QString kPlainBackground = QStringLiteral("#000000");

// Gives each test a browser whose highlight colour is known, plus helpers that read the looks the
// focus changes and the focus values sent to the engine.
class BrowserFocusTest : public BrowserOptionsTest {
protected:
    void SetUp() override
    {
        BrowserOptionsTest::SetUp();
        setHighlight(kHighlightColour);
    }
    static void setHighlight(const QString& colour)
    {
        // This only writes the settings. The browser sees them when settings_changed is emitted,
        // which changeBrowserSettings does and SetUp does not need.
        dj::global_settings.browser.update([&colour](dj::cfg_browser& b) {
            b.highlight_color = colour;
            b.color_intensity = 0.5f;
        });
    }
    // update() alone leaves the browser unaware. TheGeneralCategoryOnlyReloadsTheTable shows that
    // an update followed by another category changes no look.
    static void changeBrowserSettings(const std::function<void(dj::cfg_browser&)>& change)
    {
        dj::global_settings.browser.update(change);
        emit dj::global_settings.settings_changed(dj::SETTINGS_browser);
    }
    // Every look the focus changes, as text.
    static QStringList looksOf(browser_view* browser)
    {
        // The order here is table, tree, the tree's horizontal scroll bar, tree slider, table
        // slider, the tree's window colour and the alternate-rows flag. The focus steps compare
        // the looks index by index in this same order.
        return {browser->table()->styleSheet(),
                browser->tree()->styleSheet(),
                browser->tree()->horizontalScrollBar()->styleSheet(),
                browser->treeSlider()->styleSheet(),
                browser->tableSlider()->styleSheet(),
                browser->tree()->palette().color(QPalette::Window).name(),
                browser->table()->GetTrackItemDelagate()->alternateGradient() ? QStringLiteral("rows on")
                                                                              : QStringLiteral("rows off")};
    }
    // Checks that every ACTION_browser_folder_files command is on channel 0 with VALUE_auto, and
    // returns the values in order. Each focus step expects only its own pair, so each read yields
    // only the commands recorded since the previous read.
    std::vector<double> focusValuesSent()
    {
        std::vector<double> values;
        for (const auto& command : engine->commands(dj::ACTION_browser_folder_files)) {
            EXPECT_EQ(command.channel, 0);
            EXPECT_EQ(command.value.kind, dj::VALUE_auto);
            values.push_back(command.value.value);
        }
        return values;
    }
};

TEST_F(BrowserFocusTest, TheLooksAreWrittenOutWhole)
{
    // The helpers must return the templates exactly as written, with the colour filled in. The
    // leading space of " transparent" is passed through unchanged.
    EXPECT_EQ(dj::view::focusTreeLook(kHighlightColour), with(kTreeLook, kHighlightColour));
    EXPECT_EQ(dj::view::focusTreeScrollBarLook(kHighlightColour), with(kScrollBarLook, kHighlightColour));
    EXPECT_EQ(dj::view::focusTreeScrollBarLook(QStringLiteral(" transparent")),
              with(kScrollBarLook, QStringLiteral(" transparent")));
    EXPECT_EQ(dj::view::focusSliderLook(kPlainBackground, 14, 6), with(kSliderLook, kPlainBackground));
    // An odd width reaches out as far as the one below it.
    const QString odd = dj::view::focusSliderLook(kPlainBackground, 15, 6);
    // Width 15 gives the same "margin: 0 -7px" as width 14, so the margin follows half the width
    // rounded down: 15 / 2 = 7.
    EXPECT_TRUE(odd.contains(QLatin1String("width:15px;height:6px;  margin: 0 -7px;"))) << odd.toStdString();
}

TEST_F(BrowserFocusTest, TheFocusedHalfTakesTheHighlightAndTheEngineHearsWhichHalf)
{
    // The tree holds the focus straight after construction.
    browser_view* browser = makeBrowser();
    ASSERT_TRUE(browser->treeHasFocus());
    // The construction's own report goes nowhere: the main window is
    // found only after it.
    EXPECT_TRUE(focusValuesSent().empty());

    struct Step {
        bool tree;
        std::vector<double> sent;
        QStringList looks;
    };
    // The tree's focus sends 1.0 then 1.0, and the table's focus sends 0.0 then 2.0. The focused
    // half gets kHighlightColour, and the unfocused tree's scroll bar turns " transparent". The
    // tree's window colour appears in lower case because QColor::name() writes lower-case hex.
    // Alternate rows are on only while the table has the focus.
    const Step steps[] = {
        {true,
         {1.0, 1.0},
         {QStringLiteral("QTableView {background:#000000;}"), with(kTreeLook, kHighlightColour),
          with(kScrollBarLook, kHighlightColour), with(kSliderLook, kHighlightColour),
          with(kSliderLook, kPlainBackground), QStringLiteral("#2a6e8c"), QStringLiteral("rows off")}},
        {false,
         {0.0, 2.0},
         {QStringLiteral("QTableView {background:#2A6E8C;}"), with(kTreeLook, kPlainBackground),
          with(kScrollBarLook, QStringLiteral(" transparent")), with(kSliderLook, kPlainBackground),
          with(kSliderLook, kHighlightColour), QStringLiteral("#000000"), QStringLiteral("rows on")}},
        {true,
         {1.0, 1.0},
         {QStringLiteral("QTableView {background:#000000;}"), with(kTreeLook, kHighlightColour),
          with(kScrollBarLook, kHighlightColour), with(kSliderLook, kHighlightColour),
          with(kSliderLook, kPlainBackground), QStringLiteral("#2a6e8c"), QStringLiteral("rows off")}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.tree ? "tree" : "table");
        browser->FocusChanged(step.tree);
        EXPECT_EQ(browser->treeHasFocus(), step.tree);
        EXPECT_EQ(focusValuesSent(), step.sent);
        const QStringList looks = looksOf(browser);
        // The looks are compared one index at a time, so a failure names which of the seven
        // differs.
        for (int i = 0; i < looks.size(); ++i)
            EXPECT_EQ(looks[i], step.looks[i]) << i;
    }

    // In learn mode the values go to the mapping editors instead.
    dj::global_settings.learn_mode = true;
    // With learn mode on, the table's focus emits control_learned twice and the engine gets
    // nothing. Each emission carries ACTION_browser_folder_files, channel 0, and the same values
    // 0.0 and 2.0 the engine would have received.
    QSignalSpy learned(&dj::global_settings, &dj::app_settings::control_learned);
    browser->FocusChanged(false);
    dj::global_settings.learn_mode = false;
    EXPECT_TRUE(focusValuesSent().empty());
    ASSERT_EQ(learned.count(), 2);
    const double values[] = {0.0, 2.0};
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(learned[i][0].value<dj::UIActionEnum>(), dj::ACTION_browser_folder_files);
        EXPECT_EQ(learned[i][1].toInt(), 0);
        EXPECT_EQ(learned[i][2].value<dj::control_value>().value, values[i]);
    }
}

// The user's clicks: tree, table, tree.
TEST_F(BrowserFocusTest, ClicksOnTheHalvesMoveTheLookAndReachTheEngine)
{
    browser_view* browser = makeBrowser();
    // The window is shown and activated so the clicks give real keyboard focus. engine->commands()
    // then throws away whatever showing the window sent.
    window->resize(1000, 450);
    browser->setGeometry(0, 0, 1000, 450);
    ASSERT_TRUE(window->showActive());
    engine->commands();
    std::vector<double> sent;
    for (QAbstractItemView* view :
         {static_cast<QAbstractItemView*>(browser->tree()), static_cast<QAbstractItemView*>(browser->table()),
          static_cast<QAbstractItemView*>(browser->tree())}) {
        // Each click lands at (5, 5) inside the view's viewport. Focus arrives through the event
        // loop, so it is polled before it is checked.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
        EXPECT_TRUE(QTest::qWaitFor([&] { return view->hasFocus(); }, 120000));
        EXPECT_EQ(browser->treeHasFocus(), view == browser->tree());
        const std::vector<double> now = focusValuesSent();
        sent.insert(sent.end(), now.begin(), now.end());
    }
    // Each click sends the same pair FocusChanged sends: tree 1.0 and 1.0, table 0.0 and 2.0.
    EXPECT_EQ(sent, (std::vector<double>{1.0, 1.0, 0.0, 2.0, 1.0, 1.0}));
    EXPECT_EQ(browser->tree()->styleSheet(), with(kTreeLook, kHighlightColour));
}

TEST_F(BrowserFocusTest, ABrowserOfAnotherChannelKeepsItsLooksAndSendsNothing)
{
    // A browser built for channel 2 ignores both FocusChanged and a new highlight colour. Its
    // looks, its focus and the engine log stay as they were after construction.
    browser_view* browser = makeBrowser(QStringLiteral("2"));
    ASSERT_EQ(browser->channel(), 2);
    const QStringList built = looksOf(browser);
    const bool focus = browser->treeHasFocus();
    for (bool tree : {false, true}) {
        browser->FocusChanged(tree);
        changeBrowserSettings([](dj::cfg_browser& b) { b.highlight_color = QStringLiteral("#FF8800"); });
        EXPECT_EQ(looksOf(browser), built);
        EXPECT_EQ(browser->treeHasFocus(), focus);
    }
    EXPECT_TRUE(focusValuesSent().empty());
}

// A changed highlight colour reaches the focused half at once: a pixel of
// the tree below its rows shows it without any focus change.
TEST_F(BrowserFocusTest, ANewHighlightColourRepaintsTheFocusedHalf)
{
    browser_view* browser = makeBrowser();
    window->resize(1000, 450);
    browser->setGeometry(0, 0, 1000, 450);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    dj::view::ExplorerTreeView* tree = browser->tree();
    // The pixel is sampled mid-width, three pixels above the viewport's bottom, below any rows, so
    // it shows the tree's background colour.
    auto pixel = [tree] {
        const QImage image = tree->viewport()->grab().toImage();
        return image.pixelColor(image.width() / 2, image.height() - 3);
    };
    EXPECT_EQ(pixel(), QColor(kHighlightColour));
    engine->commands();
    // The new colour must reach the grabbed pixel with no focus change in between.
    changeBrowserSettings([](dj::cfg_browser& b) { b.highlight_color = QStringLiteral("#8C2A6E"); });
    EXPECT_EQ(pixel(), QColor(QStringLiteral("#8C2A6E")));
    EXPECT_TRUE(browser->treeHasFocus());

    // The table takes the focus: the tree goes plain.
    browser->FocusChanged(false);
    EXPECT_EQ(pixel(), QColor(kPlainBackground));
}

TEST_F(BrowserFocusTest, TagWritingAndGenreColoursFollowTheSettings)
{
    browser_view* browser = makeBrowser();
    // The write_tags flag is followed at once in both directions: off, on, off.
    for (bool write : {false, true, false}) {
        changeBrowserSettings([write](dj::cfg_browser& b) { b.write_tags = write; });
        EXPECT_EQ(browser->writeTags(), write);
    }

    const QColor jazz(10, 20, 30);
    struct Case {
        const char* name;
        QMap<QString, QString> genres;
        QMap<QString, QColor> library;  // afterwards
    };
    // The genre values include a colour name ("red") and an "#80ffffff" value whose leading pair
    // QColor reads as alpha. The library ends up holding every colour fully opaque, including
    // Disco as plain white.
    const QMap<QString, QString> four{{QStringLiteral("Jazz"), QStringLiteral("#0000ff")},
                                      {QStringLiteral("House"), QStringLiteral("red")},
                                      {QStringLiteral("Techno"), QStringLiteral("#00ff00")},
                                      {QStringLiteral("Disco"), QStringLiteral("#80ffffff")}};
    QMap<QString, QString> five = four;
    five.insert(QStringLiteral("Trance"), QStringLiteral("#123456"));
    const QMap<QString, QColor> fourColours{{QStringLiteral("Jazz"), QColor(0, 0, 255)},
                                            {QStringLiteral("House"), QColor(255, 0, 0)},
                                            {QStringLiteral("Techno"), QColor(0, 255, 0)},
                                            {QStringLiteral("Disco"), QColor(255, 255, 255)}};
    QMap<QString, QColor> fourAdded = fourColours;
    fourAdded.insert(QStringLiteral("Soul"), jazz);
    QMap<QString, QColor> fiveColours = fourColours;
    fiveColours.insert(QStringLiteral("Trance"), QColor(0x12, 0x34, 0x56));
    // With four genres, the existing Soul entry stays and Jazz takes its new colour. With five,
    // the library's map equals the five given, and Soul is gone.
    const Case cases[] = {
        {"four are added, a known genre recoloured", four, fourAdded},
        {"five replace the table", five, fiveColours},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from the same library map: Soul and Jazz, both in the colour jazz.
        library()->setGenreColors({{QStringLiteral("Soul"), jazz}, {QStringLiteral("Jazz"), jazz}});
        changeBrowserSettings([&c](dj::cfg_browser& b) { b.genres = c.genres; });
        EXPECT_EQ(library()->genreColors(), c.library);
        for (const QColor& colour : library()->genreColors())
            EXPECT_EQ(colour.alpha(), 255);
    }
}

TEST_F(BrowserFocusTest, TheGeneralCategoryOnlyReloadsTheTable)
{
    browser_view* browser = makeBrowser();
    const QStringList looks = looksOf(browser);
    QSignalSpy reloads(browser->table()->trackModel(), &QAbstractItemModel::layoutChanged);
    // The highlight colour and the tag flag are changed, but only SETTINGS_general is announced.
    // That reloads the table once through layoutChanged and leaves looks and flag as they were,
    // while SETTINGS_mixer reloads nothing.
    dj::global_settings.browser.update([](dj::cfg_browser& b) {
        b.highlight_color = QStringLiteral("#FF8800");
        b.write_tags = !b.write_tags;
    });
    const bool tags = browser->writeTags();
    emit dj::global_settings.settings_changed(dj::SETTINGS_general);
    EXPECT_EQ(reloads.count(), 1);
    EXPECT_EQ(looksOf(browser), looks);
    EXPECT_EQ(browser->writeTags(), tags);
    emit dj::global_settings.settings_changed(dj::SETTINGS_mixer);
    EXPECT_EQ(reloads.count(), 1);
}

// The paths of the tree's favourite folders and of its playlist files.
QStringList favouritesOf(browser_view* browser)
{
    // Reads only the tree's top-level rows, keeping those whose category is a favourite folder.
    dj::dbase::BrowserModel* model = browser->tree()->browserModel();
    QStringList paths;
    for (int row = 0; row < model->rowCount(); ++row) {
        const QModelIndex index = model->index(row, 0);
        if (index.data(dj::dbase::BrowserModel::CategoryRole).toInt() == dj::dbase::CATEGORY_favourite_folder)
            paths.append(index.data(dj::dbase::BrowserModel::FilePathRole).toString());
    }
    return paths;
}
QStringList playlistsOf(browser_view* browser)
{
    dj::dbase::BrowserModel* model = browser->tree()->browserModel();
    // Reads the children of the "Playlists" node.
    const QModelIndex node = model->index(model->GetRowForNodeName(QStringLiteral("Playlists")), 0);
    QStringList paths;
    for (int row = 0; row < model->rowCount(node); ++row)
        paths.append(model->index(row, 0, node).data(dj::dbase::BrowserModel::FilePathRole).toString());
    return paths;
}

// The database path of the settings: another library file switches the
// library and refills the tracks, favourites and playlists from it; an
// empty path or the library's own file switches nothing.
TEST_F(BrowserFocusTest, ADatabasePathSwitchesTheLibrary)
{
    // The setup gives a Crates folder, a copy of the main database at a second path, and a
    // playlist file in the home folder.
    const QString home = QDir::homePath();
    const QString crates = home + QStringLiteral("/Crates");
    QDir().mkpath(crates);
    const QString second = home + QStringLiteral("/Other library/ORVANE.db");
    QDir().mkpath(QFileInfo(second).path());
    library_db_test::copyDatabase(library_db_test::mainFile(), second);
    const QString playlist = home + QStringLiteral("/Warm up.m3u");
    library_db_test::writeFileBytes(playlist, "#EXTM3U\n");

    browser_view* browser = makeBrowser();
    ASSERT_FALSE(favouritesOf(browser).contains(crates));
    // Rows the tree has not seen, and a track only in memory.
    library()->AddFavoriteFolder(crates, QStringLiteral("Crates"));
    ASSERT_TRUE(library_db_test::run(library()->MainDatabasePtr(),
                                     QStringLiteral("INSERT INTO playlistdesc (name,description,url) VALUES "
                                                    "('Warm up.m3u','','%1')")
                                         .arg(playlist)));
    const QString ghost = QStringLiteral("/nowhere/ghost.mp3");

    struct Case {
        const char* name;
        QString path;
        bool switched;
    };
    // A path written with backslashes still switches, and loadedDatabasePath() then reports it
    // with forward slashes.
    const Case cases[] = {
        {"empty", QString(), false},
        {"the library's own file", library_db_test::mainFile(), false},
        {"another file, backslashes", QString(second).replace(QLatin1Char('/'), QLatin1Char('\\')), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // ghost is inserted before each case. It survives only when no switch happens, so losing
        // it shows that a switch drops tracks held only in memory.
        library()->m_allTracksInsert(ghost, dj::dbase::TrackPtr::create(true));
        changeBrowserSettings([&c](dj::cfg_browser& b) { b.database_path = c.path; });
        EXPECT_EQ(library()->loadedDatabasePath(), c.switched ? second : library_db_test::mainFile());
        EXPECT_EQ(library()->m_allTracksContains(ghost), !c.switched);
        EXPECT_EQ(favouritesOf(browser).contains(crates), c.switched);
        EXPECT_EQ(playlistsOf(browser).contains(playlist), c.switched);
    }
    // When the loop ends without the last case switching, ghost is still in the map, so it is
    // removed here.
    library()->m_allTracksRemove(ghost);
}

}  // namespace
}  // namespace browser_test
