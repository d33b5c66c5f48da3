/*
 * Builds the track browser: a splitter with a button column and folder tree on the left and the
 * track table on the right, plus a fixed-width search column with a cover label. The constructor
 * reads the descriptor, builds one shared palette, then creates the tree, menus, search column,
 * table and buttons before layOut places them, so layOut needs every widget made first. The tree
 * and table hide their own vertical scroll bars and are driven by separate sliders kept in step
 * through signal pairs. The destructor cuts the views' connections to the browser before deleting
 * the views.
 */
#include "ui/browser/browser_view.h"

#include "app/base/app_settings.h"
#include "app/base/common_helpers.h"
#include "app/base/settings_manager.h"
#include "library/db/check/check_lib_widget.h"
#include "library/db/playlist_database.h"
#include "library/models/browser_model.h"
#include "library/models/search_table_model.h"
#include "ui/browser/explorer_tree_view.h"
#include "ui/browser/icon_button.h"
#include "ui/browser/track_list_view.h"
#include "ui/elements/gui_view.h"

#include <QtCore/QUuid>
#include <QtGui/QLinearGradient>
#include <QtGui/QPainter>
#include <QtGui/QResizeEvent>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QSlider>
#include <QtWidgets/QSplitter>

namespace dj::view {

namespace {

// Given to both sliders by makeScrollSlider: a 14px wide, 6px high handle over a 2px groove.
const QString kSliderLook = QStringLiteral(
    "QSlider::groove:vertical {background: qradialgradient(cx:0.5, cy:0.5, radius:0.5, fx:0.5, fy:0.5,stop:0 "
    "#8B8B87, stop:1 #4F5348 );width:2px;}QSlider::handle:vertical {  background: #82E8FF; border: 0px solid "
    "#5c5c5c; width:14px; height:6px;  margin: 0 -6px;}");

// Shared by the tree's and the table's horizontal scroll bar; the 14px side margins leave room at
// each end of the bar.
const QString kHorizontalScrollBarLook = QStringLiteral(
    "QScrollBar:horizontal { border-image: url(:/sampler/h_scroll_bgnd.png) ; height: 14px;  margin: 0px 14px 0px "
    "14px;} QScrollBar::handle:horizontal {min-width:6px; max-width:6px;height: 14px;  "
    "border-image:url(:/sampler/h_scroll_thumb.png)no-repeat; border-left: 1px transparent;border-right: 1px "
    "transparent; margin: 1px 0px 1px 0px; }  QScrollBar::add-line:horizontal {  border: 0px solid transparent; "
    "background: transparent;  width: 10px; subcontrol-position: right; subcontrol-origin: margin;} "
    "QScrollBar::sub-line:horizontal {  border: 0px solid transparent; background: transparent;  width: 10px; "
    "subcontrol-position: left;  subcontrol-origin: margin;} QScrollBar:left-arrow:horizontal {width:0px; height: "
    "0px;}QScrollBar::right-arrow:horizontal {width:0px; height: 0px;}QScrollBar::add-page:horizontal, "
    "QScrollBar::sub-page:horizontal {    background: none;} ");

// Matches only the line edit named "searchbar", the name buildSearchColumn gives it, and the menus
// shown inside a line edit.
const QString kSearchEditLook = QStringLiteral(
    "QLineEdit#searchbar{margin-left:2px;border-image: "
    "url(:/sampler/search_box_bgnd.png);selection-background-color:qlineargradient(x1:0,y1:1,x2:1, y2:1, stop:0 "
    "#1f1c1e, stop:1 #b3b3b3);}QLineEdit QMenu {background:#1f1c1e;color:white;}QLineEdit "
    "QMenu::item{background:#1f1c1e;color:white;}QLineEdit "
    "QMenu::item:selected{background:qlineargradient(x1:0,y1:1,x2:1, y2:1, stop:0 #1f1c1e, stop:1 "
    "#b3b3b3);}QLineEdit QMenu::item:disabled{color:gray;}QLineEdit{width : 105}");

const QString kHeaderLook = QStringLiteral(
    "QHeaderView{background: transparent;}QHeaderView::section {background-color: "
    "qlineargradient(x1:0,y1:1,x2:1,y2:1, stop:0 #499EB5, stop:1 #1C1A1E) "
    ";padding-right:4px;padding-left:4px;border-bottom:0px solid #000000;border-top:0px solid "
    "#000000;border-left:1px solid #000000;border-right: 1px solid #000000;  "
    "margin-top:0px;margin-left:2px;margin-right:2px;margin-bottom:0px;color:white;}");

// One row of kButtons: object name, four picture resource paths for IconButton, a tooltip source
// text translated in makeButton, and whether the button starts visible. kButtons is indexed by
// browser_view::Button, so its rows must stay in that enum's order.
struct ButtonEntry {
    const char* name;
    const char* normal;
    const char* disabled;  // "=" for the normal picture
    const char* hover;
    const char* pressed;
    const char* toolTip;   // empty for none
    bool shown;
};

// In the order of browser_view::Button.
const ButtonEntry kButtons[browser_view::ButtonCount] = {
    {"extend_browser_button", ":/sampler/extend_library_normal.png", "", ":/sampler/extend_library_hover.png",
     ":/sampler/extend_library_pressed.png", QT_TRANSLATE_NOOP("dj::view::browser_view", "Extend Browser"), true},
    {"favorite_button", ":/sampler/favorite_normal.png", ":/sampler/favorite_disabled.png",
     ":/sampler/favorite_hover.png", ":/sampler/favorite_pressed.png",
     QT_TRANSLATE_NOOP("dj::view::browser_view", "Add as favorite folder"), true},
    {"create_playlist_button", ":/sampler/create_plst_normal.png", "=", ":/sampler/create_plst_hover.png",
     ":/sampler/create_plst_pressed.png", QT_TRANSLATE_NOOP("dj::view::browser_view", "Create Playlist"), false},
    {"clear_played_button", ":/sampler/clear_played_normal.png", ":/sampler/clear_played_disabled.png",
     ":/sampler/clear_played_hover.png", ":/sampler/clear_played_pressed.png",
     QT_TRANSLATE_NOOP("dj::view::browser_view", "Clear Played Tracks"), false},
    {"playlist_management_button", ":/sampler/playlist_mgmt_normal.png", "=", ":/sampler/playlist_mgmt_hover.png",
     ":/sampler/playlist_mgmt_pressed.png", "", false},
    {"party_button", ":/sampler/playlist_party_nomal.png", "=", ":/sampler/playlist_party_over.png",
     ":/sampler/playlist_party_pressed.png", "", true},
    {"manage_library_button", ":/sampler/library_mgr_nomal.png", "=", ":/sampler/library_mgr_hover.png",
     ":/sampler/library_mgr_pressed.png", QT_TRANSLATE_NOOP("dj::view::browser_view", "Manage Library"), true},
    {"stop_analysis_button", ":/sampler/stop_analyze_normal.png", ":/sampler/stop_analyze_disabled.png",
     ":/sampler/stop_analyze_over.png", ":/sampler/stop_analyze_pressed.png",
     QT_TRANSLATE_NOOP("dj::view::browser_view", "Stop analyze"), false},
    {"clear_search_button", ":/sampler/clear_search_txt_normal.png", "=", ":/sampler/clear_search_txt_over.png",
     ":/sampler/clear_search_txt_pressed.png", QT_TRANSLATE_NOOP("dj::view::browser_view", "Clear Search"), true},
    {"search_options_button", ":/sampler/search2.png", "=", ":/sampler/searchOver.png",
     ":/sampler/searchPressed.png", QT_TRANSLATE_NOOP("dj::view::browser_view", "Search Options"), true},
    {"automix_button", "", "", "", "", "", false},
};

void setMargins(QLayout* layout, int margin) { layout->setContentsMargins(margin, margin, margin, margin); }

// The library singleton, the sender of every signal wired in connectLibrary.
dj::dbase::HPlaylistDatabase* library() { return dj::dbase::HPlaylistDatabase::getInstance(); }

}  // namespace

const QStringList& browser_view::builtInDescriptorFields()
{
    // Fallbacks for the descriptor's three fields (channel name, font string for
    // QFont::fromString, colour), used by readDescriptor only for the fields a descriptor lacks.
    static const QStringList fields{QStringLiteral("default"), QStringLiteral("Arial,8,-1,5,50,0,0,0,0,0"),
                                    QStringLiteral("#000000")};
    return fields;
}

browser_view::browser_view(QWidget* parent, const QString& descriptor) : QWidget(parent)
{
    // Read first: the channel, font and colour it sets feed buildPalette, buildTree and
    // buildTable.
    readDescriptor(descriptor);
    m_instanceId = QUuid::createUuid().toString();
    // Taken before any layout exists, so this is the widget's initial size.
    m_baseWidth = width();
    m_baseHeight = height();
    buildPalette();
    // paintEvent fills the whole rect in black, so Qt need not clear the background before
    // painting.
    setAttribute(Qt::WA_OpaquePaintEvent);

    m_splitter = new QSplitter(this);
    m_splitter->setObjectName(QStringLiteral("browser_splitter"));
    // Made before buildTree, which connects to this slider; the table's slider is made inside
    // buildTable.
    m_treeSlider = makeScrollSlider(QStringLiteral("tree_slider"));
    buildTree();

    m_foldersLabel = new QLabel(this);
    m_foldersLabel->setObjectName(QStringLiteral("folders_label"));
    m_foldersLabel->setPalette(m_palette);

    m_fadeMenu = BuildFadeDurationMenu();
    m_playlistMenu = BuildMenuPlaylistMgmt();
    m_partyMenu = BuildMenuPartyMgmt();
    followPartyRunner();

    // ClearPlayed is made here rather than in buildButtons; layOut still places it with the
    // others.
    makeButton(ClearPlayed);
    connect(m_buttons[ClearPlayed], &QToolButton::clicked, this, &browser_view::ClearPlayedTracks);

    // The global-search option is settled before the search column and its options menu are built.
    readGlobalSearch();
    buildSearchColumn();
    connect(&dj::global_settings, &dj::app_settings::settings_changed, this, &browser_view::received_settings_changed);
    connect(&dj::global_settings, &dj::app_settings::mapping_mode_changed, this,
            &browser_view::received_mapping_mode_changed);

    // These three stay in this order: layOut adds m_table, m_tableSlider and the buttons made by
    // buildButtons.
    buildTable();
    buildButtons();
    layOut();

    for (QAbstractItemView* view : {static_cast<QAbstractItemView*>(m_table->horizontalHeader()),
                                    static_cast<QAbstractItemView*>(m_tree->header()),
                                    static_cast<QAbstractItemView*>(m_tree)})
        view->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_foldersLabel->setFont(m_font);
    // Column 0 sizes to its contents and the last section does not stretch, so long folder names
    // widen the column and the horizontal scroll bar takes up the overflow.
    m_tree->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    m_tree->header()->setStretchLastSection(false);
    m_tree->setAutoScroll(true);

    // Extra width is shared 20 to 80 between the left pane (index 0) and the right pane (index 1).
    m_splitter->setStretchFactor(0, 20);
    m_splitter->setStretchFactor(1, 80);
    m_splitter->adjustSize();
    m_splitter->updateGeometry();
    connect(m_splitter, &QSplitter::splitterMoved, this, &browser_view::SplitterMoved);

    connectLibrary();

    m_leftPanelLocked = true;
    m_rightPanelLocked = true;
    // First fill of the table, then the browser settings applied as if they had just changed.
    m_table->UpdateData();
    received_settings_changed(dj::SETTINGS_browser);

    setCursor(Qt::ArrowCursor);
    // Selects the tree's first top-level row when a model is set.
    if (QAbstractItemModel* model = m_tree->model())
        m_tree->setCurrentIndex(model->index(0, 0));
    FocusChanged(true);
    m_deck1Playing = false;
    m_deck2Playing = false;

    // The main window is found by walking up the parents, so this runs after everything else is
    // built; with no such ancestor the browser stays unconnected.
    connectMainWindow();
    // Both views pass their events through eventFilter; ClickFocus keeps keyboard tabbing from
    // moving the focus into them.
    m_table->installEventFilter(this);
    m_tree->installEventFilter(this);
    m_table->setFocusPolicy(Qt::ClickFocus);
    m_tree->setFocusPolicy(Qt::ClickFocus);
}

// The check-library panel goes first, as it may still report to the
// browser; then the menus' options are stored; then the two views, whose ends still move their scroll bars and
// models, while the browser is whole but no longer listens to them. Qt
// deletes the other children.
browser_view::~browser_view()
{
    delete m_checkLibPanel;
    // Set to null so code reached during the rest of the teardown sees no panel.
    m_checkLibPanel = nullptr;
    // Saved while the menus still exist; Qt deletes the child menus only after this body has run.
    SaveSearchOptionsToDB();
    SavePlaylistMgmtMenuOptionsToDB();
    SaveFadeDurationToDb();
    for (QAbstractItemView* view : {static_cast<QAbstractItemView*>(m_table), static_cast<QAbstractItemView*>(m_tree)}) {
        // Each view, its model and its vertical scroll bar are cut off from this browser; a view
        // without a model is skipped through the null check.
        for (QObject* sender : {static_cast<QObject*>(view), static_cast<QObject*>(view->model()),
                                static_cast<QObject*>(view->verticalScrollBar())})
            if (sender)
                disconnect(sender, nullptr, this, nullptr);
    }
    // The browser model connected in buildTree is disconnected as well.
    if (dj::dbase::BrowserModel* model = m_tree->browserModel())
        disconnect(model, nullptr, this, nullptr);
    delete m_table;
    // Set to null after deletion so the remaining teardown sees no view.
    m_table = nullptr;
    delete m_tree;
    m_tree = nullptr;
}

void browser_view::readDescriptor(const QString& descriptor)
{
    // Fields are split on ';' and the missing ones filled by position from
    // builtInDescriptorFields; e.g. "default" becomes {"default", the built-in font string,
    // "#000000"}. Fields past the third are ignored.
    QStringList fields = descriptor.split(QLatin1Char(';'));
    const QStringList& builtIn = builtInDescriptorFields();
    for (qsizetype i = fields.size(); i < builtIn.size(); ++i)
        fields.append(builtIn[i]);
    m_channel = get_channel_id_by_name(fields[0]);
    QFont font;
    // The font changes only when the field is non-empty and QFont::fromString accepts it;
    // otherwise m_font keeps its prior value.
    if (!fields[1].isEmpty() && font.fromString(fields[1]))
        m_font = font;
    // Text that QColor::fromString cannot read gives an invalid colour, which buildPalette then
    // puts in BrightText.
    m_colour = QColor::fromString(fields[2]);
}

void browser_view::buildPalette()
{
    QLinearGradient highlight(0.0, 0.5, 1.0, 0.5);
    // StretchToDeviceMode makes the 0 to 1 coordinates span whatever is painted, so the highlight
    // runs left to right across its full width.
    highlight.setCoordinateMode(QGradient::StretchToDeviceMode);
    highlight.setColorAt(0.0, QColor(73, 158, 181));
    highlight.setColorAt(1.0, QColor(28, 26, 30));
    const QBrush transparent(Qt::transparent);
    // The same brushes in all three groups, so nothing changes when the window loses focus or a
    // widget is disabled.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        m_palette.setBrush(group, QPalette::Text, QBrush(Qt::white));
        m_palette.setBrush(group, QPalette::Window, QBrush(QColor(0, 0, 0)));
        m_palette.setBrush(group, QPalette::Highlight, QBrush(highlight));
        // BrightText carries the descriptor's colour.
        m_palette.setBrush(group, QPalette::BrightText, QBrush(m_colour));
        m_palette.setBrush(group, QPalette::WindowText, QBrush(Qt::white));
        m_palette.setBrush(group, QPalette::Midlight, transparent);
        m_palette.setBrush(group, QPalette::Dark, transparent);
        m_palette.setBrush(group, QPalette::Mid, transparent);
        m_palette.setBrush(group, QPalette::HighlightedText, QBrush(Qt::white));
    }
}

QSlider* browser_view::makeScrollSlider(const QString& name)
{
    auto* slider = new QSlider(Qt::Vertical, this);
    slider->setObjectName(name);
    slider->setStyleSheet(kSliderLook);
    // Starts hidden; the matching view's rangeChanged is connected to the slot that shows or hides
    // it.
    slider->hide();
    // Inverted so the minimum sits at the top, like a scroll bar's value 0.
    slider->setInvertedAppearance(true);
    return slider;
}

void browser_view::buildTree()
{
    m_tree = new ExplorerTreeView(m_font, this, dj::UIChannelIdEnum(m_channel), false);
    m_tree->setObjectName(QStringLiteral("source_tree"));
    m_tree->horizontalScrollBar()->setStyleSheet(kHorizontalScrollBarLook);
    // The tree's own vertical bar is hidden and switched off; m_treeSlider stands in for it, kept
    // in step by the four connections below.
    m_tree->verticalScrollBar()->hide();
    m_tree->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_tree->setPalette(m_palette);

    // sliderMoved and valueChanged go to the same slot, so both dragging and other value changes
    // scroll the tree.
    connect(m_treeSlider, &QSlider::sliderMoved, this, &browser_view::treeVertSliderChanged);
    connect(m_treeSlider, &QSlider::valueChanged, this, &browser_view::treeVertSliderChanged);
    connect(m_tree->verticalScrollBar(), &QScrollBar::rangeChanged, this, &browser_view::setTreeVertScrollVisible);
    connect(m_tree->verticalScrollBar(), &QScrollBar::valueChanged, this, &browser_view::treeVertScrollChanged);
    connect(m_tree, &ExplorerTreeView::updateTracksTable, this, &browser_view::UpdateTracksTables);
    connect(m_tree, &ExplorerTreeView::deleteTreeItem, this, &browser_view::deleteTreeItem);
    // Only a BrowserModel gets these two connections.
    if (dj::dbase::BrowserModel* model = m_tree->browserModel()) {
        connect(model, &dj::dbase::BrowserModel::updateBrowserPlaylist, this, &browser_view::UpdatePlaylist);
        connect(model, &dj::dbase::BrowserModel::updateTracksTable, this, &browser_view::updateTableViewSlot);
    }
}

void browser_view::buildSearchColumn()
{
    m_searchColumn = new QWidget(this);
    m_searchColumn->setObjectName(QStringLiteral("search_column"));
    m_searchColumn->setPalette(m_palette);

    m_searchLabel = new QLabel(tr("SEARCH:"), m_searchColumn);
    m_searchLabel->setObjectName(QStringLiteral("search_label"));
    m_searchLabel->setPalette(m_palette);
    m_searchLabel->setFont(m_font);
    m_searchLabel->setStyleSheet(QStringLiteral(
        "QLabel {background-color: qlineargradient(x1:0,y1:1,x2:1,y2:1, stop:0 #499EB5, stop:1 #1C1A1E) ; "
        "margin-right:4px; margin-left:4px; padding-left: 2px;}"));

    m_searchEdit = new QLineEdit(m_searchColumn);
    m_searchEdit->setObjectName(QStringLiteral("searchbar"));
    m_searchEdit->setPalette(m_palette);
    m_searchEdit->setStyleSheet(kSearchEditLook);
    m_searchEdit->setAttribute(Qt::WA_MacShowFocusRect, false);
    // Single shot: SearchTrack runs once when the kSearchPauseMs pause ends.
    m_searchPause.setSingleShot(true);
    m_searchPause.setInterval(kSearchPauseMs);
    connect(&m_searchPause, &QTimer::timeout, this, &browser_view::SearchTrack);
    connect(m_searchEdit, &QLineEdit::textChanged, this, &browser_view::searchTextChanged);

    // Both search buttons are fixed at 9 by 9 pixels.
    makeButton(ClearSearch)->setFixedSize(9, 9);
    connect(m_buttons[ClearSearch], &QToolButton::clicked, this, &browser_view::ClearSearchText);
    makeButton(SearchOptions)->setFixedSize(9, 9);
    // InstantPopup opens the options menu as soon as the button is pressed.
    m_buttons[SearchOptions]->setPopupMode(QToolButton::InstantPopup);
    m_searchOptionsMenu = BuildSearchOptionsMenu();
    m_buttons[SearchOptions]->setMenu(m_searchOptionsMenu);
    connect(m_buttons[SearchOptions], &QToolButton::clicked, this, &browser_view::MenuSearchOptions);
}

void browser_view::buildTable()
{
    m_table = new TrackListView(this, m_channel, false);
    m_table->setObjectName(QStringLiteral("track_table"));
    m_table->setStyleSheet(QStringLiteral("QTableView {background:#000000;}"));
    m_tableSlider = makeScrollSlider(QStringLiteral("table_slider"));
    m_table->setFont(m_font);
    QHeaderView* header = m_table->horizontalHeader();
    header->setFont(m_font);
    header->setPalette(m_palette);
    header->setSectionsMovable(true);
    m_table->setFrameStyle(16);
    m_table->horizontalScrollBar()->setStyleSheet(kHorizontalScrollBarLook);
    m_table->horizontalScrollBar()->setContextMenuPolicy(Qt::NoContextMenu);
    m_table->verticalScrollBar()->hide();
    m_table->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_table->setPalette(m_palette);
    header->setStyleSheet(kHeaderLook);

    // Built before the context-menu connection that shows it.
    m_tracksMenu = BuildTracksMenu();
    m_table->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_table, &QWidget::customContextMenuRequested, this, &browser_view::MenuTracklist);
    connect(m_table, &QAbstractItemView::doubleClicked, this, &browser_view::LoadFile);
    connect(m_table, &QAbstractItemView::clicked, this, &browser_view::TracklistItemSelected);
    // Same pairing as for the tree: drag and value changes both reach tableVertSliderChanged.
    connect(m_tableSlider, &QSlider::sliderMoved, this, &browser_view::tableVertSliderChanged);
    connect(m_tableSlider, &QSlider::valueChanged, this, &browser_view::tableVertSliderChanged);
    connect(m_table->verticalScrollBar(), &QScrollBar::rangeChanged, this, &browser_view::setTableVertScrollVisible);
    connect(m_table->verticalScrollBar(), &QScrollBar::valueChanged, this, &browser_view::tableVertScrollChanged);
    connect(m_table, &TrackListView::updateTotalTime, this, &browser_view::updateTotalTime);
    // Loading messages are connected only when the table has a track model.
    if (dj::dbase::SearchTableModel* model = m_table->trackModel())
        connect(model, &dj::dbase::SearchTableModel::sendLoadingMessage, this, &browser_view::LoadingFilesMessageSlot);
}

IconButton* browser_view::makeButton(Button which)
{
    const ButtonEntry& entry = kButtons[which];
    const QString normal = QString::fromLatin1(entry.normal);
    // "=" in the table means the disabled picture is the normal one; e.g. create_playlist_button
    // uses its normal picture for both.
    const QString disabled = qstrcmp(entry.disabled, "=") == 0 ? normal : QString::fromLatin1(entry.disabled);
    auto* button = new IconButton(normal, disabled, QString::fromLatin1(entry.hover),
                                  QString::fromLatin1(entry.pressed), this);
    button->setObjectName(QString::fromLatin1(entry.name));
    // An empty source text means no tooltip; the rest are translated in browser_view's context,
    // the one QT_TRANSLATE_NOOP marks in the table.
    if (*entry.toolTip)
        button->setToolTip(tr(entry.toolTip));
    button->setVisible(entry.shown);
    // Later code reaches each button only through m_buttons[which].
    m_buttons[which] = button;
    return button;
}

void browser_view::buildButtons()
{
    makeButton(Favorite);
    connect(m_buttons[Favorite], &QToolButton::clicked, this, &browser_view::AddFavoritefolder);
    m_favoriteMenu = BuildFavoriteMenu();
    // Shown when it is put into the column.
    makeButton(ManageLibrary)->hide();
    m_dbMenu = BuildDbManagementMenu();
    connect(m_buttons[ManageLibrary], &QToolButton::clicked, this, &browser_view::ManageLibraries);
    makeButton(CreatePlaylistButton);
    connect(m_buttons[CreatePlaylistButton], &QToolButton::clicked, this, &browser_view::CreatePlaylist);
    makeButton(StopAnalysis);
    connect(m_buttons[StopAnalysis], &QToolButton::clicked, this, &browser_view::StopAnalyze);
    makeButton(ExtendBrowserButton);
    connect(m_buttons[ExtendBrowserButton], &QToolButton::clicked, this, &browser_view::ExtendBrowser);
    // PlaylistManagement and Party share ShowFavPlaylistMenu and open at press.
    for (Button which : {PlaylistManagement, Party}) {
        makeButton(which)->setContextMenuPolicy(Qt::CustomContextMenu);
        m_buttons[which]->setPopupMode(QToolButton::InstantPopup);
        connect(m_buttons[which], &QToolButton::clicked, this, &browser_view::ShowFavPlaylistMenu);
    }
    // Automix has no pictures in kButtons, starts hidden and is not placed by layOut.
    makeButton(Automix);
    connect(m_buttons[Automix], &QToolButton::clicked, this, &browser_view::StartAutomix);
}

void browser_view::layOut()
{
    auto* browserLayout = new QHBoxLayout(this);
    browserLayout->setObjectName(QStringLiteral("browser_layout"));
    browserLayout->setSpacing(1);
    setMargins(browserLayout, 0);

    m_splitter->setOrientation(Qt::Horizontal);
    m_splitter->setHandleWidth(1);
    m_splitter->setStyleSheet(QStringLiteral("QSplitter::handle {background: #333333;}"));

    auto* leftPane = new QWidget(m_splitter);
    leftPane->setObjectName(QStringLiteral("left_pane"));
    leftPane->setStyleSheet(QStringLiteral("QWidget{background:transparent;margin-right:2px;}"));
    auto* leftLayout = new QHBoxLayout(leftPane);
    leftLayout->setObjectName(QStringLiteral("left_pane_layout"));
    setMargins(leftLayout, 0);
    leftLayout->setSpacing(0);

    auto* buttonColumn = new QWidget(leftPane);
    buttonColumn->setObjectName(QStringLiteral("button_column"));
    buttonColumn->setStyleSheet(QStringLiteral("QWidget{border-right:1px solid #333333;background:#000000;}"));
    buttonColumn->setMinimumWidth(45);
    auto* buttonLayout = new QVBoxLayout(buttonColumn);
    buttonLayout->setObjectName(QStringLiteral("button_column_layout"));
    buttonLayout->setSpacing(1);
    setMargins(buttonLayout, 5);
    // Eight buttons stacked top to bottom in this order.
    for (Button which :
         {ExtendBrowserButton, Favorite, CreatePlaylistButton, ClearPlayed, PlaylistManagement, Party, ManageLibrary, StopAnalysis})
        buttonLayout->addWidget(m_buttons[which]);
    // The stretch goes in at index 6, before ManageLibrary, so ManageLibrary and StopAnalysis sit
    // at the bottom of the column.
    buttonLayout->insertStretch(6);
    m_buttons[ManageLibrary]->show();
    leftLayout->addWidget(buttonColumn);

    auto* foldersColumn = new QWidget(leftPane);
    foldersColumn->setObjectName(QStringLiteral("folders_column"));
    foldersColumn->setStyleSheet(QStringLiteral("QWidget{background:#000000;}"));
    auto* foldersLayout = new QVBoxLayout(foldersColumn);
    foldersLayout->setObjectName(QStringLiteral("folders_column_layout"));
    foldersLayout->setSpacing(0);
    setMargins(foldersLayout, 3);
    m_foldersLabel->setText(tr("FOLDERS"));
    // This minimum also keeps the folders column, and so the left pane, at least as wide.
    m_foldersLabel->setMinimumWidth(210);
    m_foldersLabel->setStyleSheet(QStringLiteral(
        "QLabel{background-color: qlineargradient(x1:0,y1:1,x2:1,y2:1, stop:0 #499EB5, stop:1 #1C1A1E) ;border: "
        "0px solid transparent;padding-left:4px;margin-top:0px;margin-right:3px;margin-left:3px;margin-bottom:5px;}"));
    foldersLayout->addWidget(m_foldersLabel);
    auto* treeRow = new QWidget(foldersColumn);
    treeRow->setObjectName(QStringLiteral("tree_row"));
    auto* treeRowLayout = new QHBoxLayout(treeRow);
    treeRowLayout->setObjectName(QStringLiteral("tree_row_layout"));
    treeRowLayout->setSpacing(0);
    setMargins(treeRowLayout, 0);
    treeRowLayout->addWidget(m_tree);
    // The slider sits right of the tree in place of its hidden scroll bar.
    treeRowLayout->addWidget(m_treeSlider);
    foldersLayout->addWidget(treeRow);
    leftLayout->addWidget(foldersColumn);

    auto* rightPane = new QWidget(m_splitter);
    rightPane->setObjectName(QStringLiteral("right_pane"));
    auto* rightLayout = new QHBoxLayout(rightPane);
    rightLayout->setObjectName(QStringLiteral("right_pane_layout"));
    rightLayout->setSpacing(0);
    setMargins(rightLayout, 0);
    rightLayout->addWidget(m_table);
    rightLayout->addWidget(m_tableSlider);

    // Added in this order so the left pane is index 0 and the right pane index 1, the indexes the
    // constructor's stretch factors use.
    m_splitter->addWidget(leftPane);
    m_splitter->addWidget(rightPane);
    browserLayout->addWidget(m_splitter);

    // The search column sits outside the splitter at a fixed width, so moving the splitter shares
    // space only between the tree and the table.
    m_searchColumn->setFixedWidth(150);
    m_searchColumn->setStyleSheet(
        QStringLiteral("QWidget{border-left:1px solid #333333;background:#000000;margin-right:2px;}"));
    auto* searchLayout = new QVBoxLayout(m_searchColumn);
    searchLayout->setObjectName(QStringLiteral("search_column_layout"));
    searchLayout->setSpacing(0);
    setMargins(searchLayout, 0);
    // The Ignored horizontal policy lets the label be narrower than its text inside the fixed
    // column.
    m_searchLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    searchLayout->addWidget(m_searchLabel);
    auto* searchRow = new QWidget(m_searchColumn);
    searchRow->setObjectName(QStringLiteral("search_row"));
    auto* searchRowLayout = new QHBoxLayout(searchRow);
    searchRowLayout->setObjectName(QStringLiteral("search_row_layout"));
    setMargins(searchRowLayout, 2);
    searchRowLayout->setSpacing(0);
    m_searchEdit->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
    searchRowLayout->addWidget(m_searchEdit);
    for (Button which : {ClearSearch, SearchOptions}) {
        m_buttons[which]->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        searchRowLayout->addWidget(m_buttons[which]);
    }
    searchLayout->addWidget(searchRow);
    m_coverLabel = new QLabel(m_searchColumn);
    m_coverLabel->setObjectName(QStringLiteral("cover_label"));
    m_coverLabel->setStyleSheet(QStringLiteral("QLabel{border:0px;background:transparent; margin:5px;}"));
    // The label takes the room left in the column and centres its picture:
    // covers are asked for and announced at the label's size, which must not
    // follow the picture it shows (a layout alignment would shrink it to it).
    m_coverLabel->setAlignment(Qt::AlignCenter);
    // Stretch 1 gives the cover label all the spare height of the column.
    searchLayout->addWidget(m_coverLabel, 1);
    browserLayout->addWidget(m_searchColumn);
}

void browser_view::connectLibrary()
{
    dj::dbase::HPlaylistDatabase* db = library();
    using DB = dj::dbase::HPlaylistDatabase;
    // Two overloads of updateTracksTable: the one carrying a name goes to UpdateTrackList, and the
    // one carrying a TrackList goes straight to the table, which drops the bool.
    connect(db, qOverload<QString, bool>(&DB::updateTracksTable), this,
            qOverload<QString, bool>(&browser_view::UpdateTrackList));
    // Tracks whose tags were just read: their rows and the table's total
    // length (listed before their tags, a new user's tracks have no length).
    connect(db, qOverload<dj::dbase::TrackList, bool>(&DB::updateTracksTable), m_table,
            qOverload<dj::dbase::TrackList>(&TrackListView::UpdateData));
    connect(db, &DB::update_current_tracks_table, this, &browser_view::received_update_current_tracks_table);
    connect(db, &DB::updateCoverForTrack, this, &browser_view::updateCoverForTrack);
    connect(db, &DB::get_next_track_to_analyze, this, &browser_view::receieve_analyze_track_message);
    connect(db, &DB::show_stop_analyze, this, &browser_view::ShowStopAnalyze);
    connect(db, &DB::hide_stop_analyze, this, &browser_view::HideStopAnalyze);
    connect(db, &DB::importing_Files_finished, this, &browser_view::LoadingFilesMessageSlot);
}

void browser_view::connectMainWindow()
{
    // Found by ancestor name and cast to GUIView; a missing ancestor, or one of another type,
    // leaves the browser unconnected.
    auto* window = qobject_cast<GUIView*>(dj::findAncestor(this, QStringLiteral("resizable_skin")));
    if (!window)
        return;
    connect(this, &browser_view::do_action, window, &GUIView::receive_action);
    connect(window, &GUIView::send_audio_property_changed, this, &browser_view::received_audio_property_changed);
    connect(window, &GUIView::send_ui_action, this, &browser_view::received_ui_action);
    // Public and private UI actions land in the same slot.
    connect(window, &GUIView::send_private_ui_action, this, &browser_view::received_ui_action);
    connect(this, &browser_view::send_error, window, &GUIView::received_error);
}

void browser_view::readGlobalSearch()
{
    settings_manager* settings = settings_manager::instance();
    // A value that is not a number means global search is on and is rewritten as "1"; a number
    // means on unless it is 0. E.g. "0" gives off, "5" gives on, and "yes" gives on and is stored
    // as "1".
    const QString text = settings->get_property(dj::SETTINGS_browser, QStringLiteral("global-search"));
    bool isNumber = false;
    const int number = text.toInt(&isNumber);
    const bool global = !isNumber || number != 0;
    dj::global_settings.browser.update([global](dj::cfg_browser& options) { options.global_search = global; });
    if (!isNumber)
        settings->set_property(dj::SETTINGS_browser, QStringLiteral("global-search"), QStringLiteral("1"));
}

void browser_view::paintEvent(QPaintEvent* event)
{
    Q_UNUSED(event);
    QPainter painter(this);
    // Paints the whole rect whatever region the event names, as the WA_OpaquePaintEvent set in the
    // constructor requires.
    painter.fillRect(rect(), Qt::black);
}

}  // namespace dj::view

#include "moc_browser_view.cpp"
