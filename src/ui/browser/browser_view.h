#pragma once
// The library browser: the source tree, the track table, a column of picture
// buttons, the search column with the selected track's cover, and the
// browser's menus, built as one widget inside the main window.
//
// The descriptor has three ";"-separated fields; a missing field takes the
// built-in value ("default", "Arial,8,-1,5,50,0,0,0,0,0", "#000000"):
//   0 channel name ("default" is the application channel 0, "active" -1,
//     otherwise a number)   1 font in QFont's text form   2 colour name
// A font text that QFont cannot read leaves the default font; a colour name
// that is not one leaves an invalid colour (the palette's bright text).
//
// Layout (object names in brackets):
//   browser: splitter [browser_splitter] | search column [search_column]
//   splitter: left pane [left_pane] = button column [button_column] +
//             folders column [folders_column] ("FOLDERS" over tree + slider)
//             right pane [right_pane] = table + slider
//   search column: "SEARCH:" label, search row (line edit, clear and options
//             buttons of 9 x 9), cover label
// The tree and the table keep their own vertical scroll bars hidden; a
// slider beside each follows the scroll bar's range and value and scrolls
// the view when moved (setting an equal value emits nothing, so the two
// never loop).
//
// The browser finds the main window ("resizable_skin") among its ancestors
// and sends its actions and errors there; the window's engine state and
// actions come back to received_audio_property_changed and
// received_ui_action. Without such a window the browser is isolated.
// GUI thread only.
#include "app/vocabulary/control_value.h"
#include "app/vocabulary/vocabulary.h"
#include "audio/engine/types/audio_enum.h"
#include "audio/engine/types/dj_error.h"
#include "library/db/track/track.h"
#include "library/models/types/browser_category.h"

#include <QtCore/QModelIndex>
#include <QtCore/QPoint>
#include <QtCore/QSize>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QTimer>
#include <QtCore/QVariant>
#include <QtGui/QColor>
#include <QtGui/QFont>
#include <QtGui/QPalette>
#include <QtWidgets/QWidget>

class IconButton;
class QAction;
class QActionGroup;
class QLabel;
class QLineEdit;
class QMenu;
class QSlider;
class QSplitter;

namespace dj {
class MappingData;
}

namespace dj::view {

class ExplorerTreeView;
class TrackListView;
class CheckLibWidget;
class PlaylistView;

class browser_view : public QWidget {
    Q_OBJECT
public:
    // The built-in values of the descriptor's three fields.
    static const QStringList& builtInDescriptorFields();

    browser_view(QWidget* parent, const QString& descriptor);
    ~browser_view() override;

    browser_view(const browser_view&) = delete;
    browser_view& operator=(const browser_view&) = delete;

    // The picture buttons, in the order of the button column, then the
    // search row's two and the automix button.
    enum Button {
        ExtendBrowserButton,
        Favorite,
        CreatePlaylistButton,
        ClearPlayed,
        PlaylistManagement,
        Party,
        ManageLibrary,
        StopAnalysis,
        ClearSearch,
        SearchOptions,
        Automix,
        ButtonCount
    };

    int channel() const { return m_channel; }
    QFont textFont() const { return m_font; }
    QColor colour() const { return m_colour; }
    QString instanceId() const { return m_instanceId; }
    const QPalette& browserPalette() const { return m_palette; }
    bool tallEnough() const { return m_tallEnough; }
    bool treeHasFocus() const { return m_treeFocus; }
    bool modelBuilt() const { return m_modelBuilt; }
    bool writeTags() const { return m_writeTags; }

    ExplorerTreeView* tree() const { return m_tree; }
    TrackListView* table() const { return m_table; }
    QSlider* treeSlider() const { return m_treeSlider; }
    QSlider* tableSlider() const { return m_tableSlider; }
    QSplitter* splitter() const { return m_splitter; }
    QLineEdit* searchEdit() const { return m_searchEdit; }
    QLabel* coverLabel() const { return m_coverLabel; }
    IconButton* button(Button which) const { return m_buttons[which]; }
    QMenu* searchOptionsMenu() const { return m_searchOptionsMenu; }
    // The typing pause after which the search field's text is searched.
    QTimer* searchPause() { return &m_searchPause; }

    // The panel names sent by ShowDeckPanel (set by the deck-browser layout).
    QString panelNames() const { return m_panelNames; }
    void setPanelNames(const QString& names) { m_panelNames = names; }

    bool eventFilter(QObject* watched, QEvent* event) override;

signals:
    void do_action(dj::UIActionEnum action, int channel, dj::control_value value);
    void send_error(dj::DJErrorEnum property, int channel, QVariant value);

public slots:
    // Scroll sliders.
    void treeVertScrollChanged(int value);
    void treeVertSliderChanged(int value);
    void setTreeVertScrollVisible(int min, int max);
    void tableVertScrollChanged(int value);
    void tableVertSliderChanged(int value);
    void setTableVertScrollVisible(int min, int max);
    // Relays to the main window.
    void LoadingFilesMessageSlot(QString message);
    void updateTotalTime();
    void ShowDeckPanel();
    void resize_received(float zoom_x, float zoom_y);
    void SplitterMoved(int pos, int index);

    // Menus and stored options.
    void MenuSearchOptions();
    // Focus looks and settings reactions.
    void FocusChanged(bool treeFocused);
    void received_settings_changed(dj::SettingsCategory_enum category);
    // Track loading, pre-listening and covers.
    void LoadFile(QModelIndex index);
    void PreListenTrack();
    void TracklistItemSelected(QModelIndex index);
    void updateCoverForTrack(QString track, QSize resolution, QVariant data);
    // The row-click reaction's second form; nothing connects it (reached by
    // name only).
    void ShowCreatePlaylist();
    // Track information, relocation and BPM.
    void FileInfos();
    void RelocateTrack();
    void ReAnalyzeBPM();
    void ManualEditBPM();
    // Track file operations.
    void RenameFile();
    void RemoveFile();
    void DeleteFile();
    void CopyToFile();
    void MoveToFile();
    void RemoveSong();
    // Source selection and search.
    void UpdateTracksTables(QString info, dj::dbase::CATEGORY category, QVariant value);
    void UpdateTrackList(QString path, bool scanTagsFinished);
    void SearchTrack();
    void ClearSearchText();
    void MenuTracklist(QPoint position);
    void global_search_option_changed(bool checked);
    // Library maintenance and favourite folders.
    void deleteTreeItem(QModelIndex index, bool isPlaylist);
    void AddFavoritefolder();
    void ShowFavPlaylistMenu();
    void RefreshFavFolder();
    void RenameFavFolder();
    void DeleteFavFolder();
    void StopAnalyze();
    void ShowStopAnalyze(bool show);
    void HideStopAnalyze();
    void checkLib();
    void analyze();
    void import_folder();
    void import_lib();
    // Nothing reaches it: "Scan Disks" is placed in no menu.
    void scan_disks();
    // Hides the check panel and gives the track side its width back; the
    // panel and its job thread stay for the next use.
    void CloseCheckLibPanel();
    // Playlist management.
    void UpdatePlaylist(QString path);
    void ClearPlayedTracks();
    void CreatePlaylist();
    void RenamePlaylist();
    void clearPlaylist();
    void DeletePlaylist();
    void shufflePlaylist();
    void removeDupItem();
    void SavePlaylist();
    void AutoremovePlaylistItem();
    void removePlaylistItem();
    // Automix.
    void StartAutomix();
    void ContinueAutomix();
    void FadeDurationChanged();
    // The fade length of the menu with automix mode 0, on this browser's
    // channel. Nothing reaches it: the library sends the options it keeps.
    void SendAutomixOptions();
    void RepeatPlaylist();
    void MixSong(dj::UIChannelIdEnum channel);
    void MixSong(QModelIndex index, dj::UIChannelIdEnum channel, bool autoplay);
    // Party.
    void UploadPartyToServer();
    void GetPartyInfoFromServer();
    void EmptyCurrentParty();
    // Engine state and action reactions.
    void updateTableViewSlot();
    void received_update_current_tracks_table();
    void receieve_analyze_track_message();
    void received_mapping_mode_changed(dj::MappingData* mapData);
    void received_audio_property_changed(dj::AUDIOEnum property, int channel, QVariant value);
    void received_ui_action(dj::UIActionEnum action, int channel, dj::control_value value);
    void received_mapping_mode_finished(bool complete);
    void UpdateTrackList(dj::dbase::TrackList tracks, bool scanTagsFinished);
    void UpdateTracksFinished();
    // Side panels, the browser extension and revealing a file.
    void ManageLibraries();
    void ExtendBrowser();
    void OpenInExplorer();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void readDescriptor(const QString& descriptor);
    void buildPalette();
    QSlider* makeScrollSlider(const QString& name);
    void buildTree();
    void buildSearchColumn();
    void buildTable();
    void buildButtons();
    void layOut();
    void connectLibrary();
    void connectMainWindow();
    void readGlobalSearch();
    IconButton* makeButton(Button which);
    // Builders of the browser's menus (entries come with the menus' own
    // code); each returns its menu, a child of the browser.
    QMenu* BuildFadeDurationMenu();
    QMenu* BuildMenuPlaylistMgmt();
    QMenu* BuildMenuPartyMgmt();
    QMenu* BuildSearchOptionsMenu();
    QMenu* BuildTracksMenu();
    QMenu* BuildFavoriteMenu();
    QMenu* BuildDbManagementMenu();
    // True when a track of the shown list carries this run's played mark.
    // Without any marked track it is false at once; otherwise the list is
    // walked (up to the first marked track) only when a list or a mark has
    // changed since the last walk.
    bool shownListHasPlayedTrack();
    void sendToWindow(dj::UIActionEnum action, int channel, const QString& text);
    // Sends the action, or in learn mode hands it to the mapping editors.
    void sendLearnable(dj::UIActionEnum action, int channel, const dj::control_value& value);

    // Menus and stored options. The options are loaded while their menus
    // are built; each saver writes its options' rows of group "BROWSER".
    void LoadFadeDurationFromDB();
    void LoadPlaylistMgmtMenuOptionsFromDB();
    void LoadSearchOptionsFromDB();
    void SaveSearchOptionsToDB();
    void SavePlaylistMgmtMenuOptionsToDB();
    void SaveFadeDurationToDb();
    // The entries that other actions read or change (null until the menus
    // are built).
    QActionGroup* m_fadeGroup = nullptr;
    QActionGroup* m_searchGroup = nullptr;
    QAction* m_allSongsAction = nullptr;
    QAction* m_startAutomixAction = nullptr;
    QAction* m_continueAutomixAction = nullptr;
    QAction* m_repeatAction = nullptr;
    QAction* m_autoRemoveAction = nullptr;
    QAction* m_fileInfosAction = nullptr;
    QAction* m_mixNowAction = nullptr;
    QAction* m_removeFromPlaylistAction = nullptr;
    QAction* m_manualEditAction = nullptr;

    // Focus looks and settings reactions.
    // The background of the unfocused half.
    QString plainBackground() const;
    // Tells the engine (or, in learn mode, the learning editor) which half
    // has the focus.
    void sendFolderOrFiles(double value);
    // Points the library at the database a path names; on a switch, reloads
    // the tracks and refills the tree's favourites and playlists.
    void switchDatabase(QString path);
    // The settings' genre colours into the library's table: 5 or more
    // replace it, fewer are added to it.
    void takeGenreColours(const QMap<QString, QString>& genres);

    // Track loading, pre-listening and covers.
    // Shows the cover of the row (channel 0 only): the cached one at once,
    // otherwise asks the library, whose answer reaches updateCoverForTrack.
    void ProcessCoverForSelectedTrack(QModelIndex index);
    // The category of the tree's current node; 0 without one.
    int currentSourceCategory() const;

    // Track information, relocation and BPM.
    // Asks for the analysis of the re-analysis list's entry at the position.
    void StartAnalyzeTrack();

    // Track file operations.
    // Copies or moves the files of the selected rows (of the current row when
    // fewer than two are selected) into the folder the user picks, each under
    // its own name, never over another file, and keeps the library and the
    // shown list in step; every file that could not go is reported. False
    // when there was no track or the user cancelled.
    bool placeTrackFiles(bool move);

    // Source selection and search.
    // Hides the source buttons and shows those of the category.
    void showSourceButtons(dj::dbase::CATEGORY category);
    // The OR of the checked search-by entries' bits; none checked checks
    // the first entry (Title) quietly and gives 1.
    int searchMask();
    // A typed text is searched after a pause in typing, while the table
    // readies its search fields; an emptied field ends the search at once.
    void searchTextChanged(const QString& text);

    // Library maintenance and favourite folders.
    // The check panel in place of the track side (made on first use), its
    // running job stopped; the caller starts the next one.
    CheckLibWidget* openCheckLibPanel();
    // The right-hand panel of the splitter: the table and its slider.
    QWidget* trackSide() const;
    // The tree's first selected node (invalid without one).
    QModelIndex firstSelectedTreeIndex() const;

    // Playlist management.
    // Names a playlist in the name dialog and makes it from the selected
    // rows (all visible rows with `allVisible`); the tree shows and selects it.
    void makePlaylist(bool allVisible);
    // The library writes the shown list into the tree's current playlist.
    void rewriteCurrentPlaylist();
    // The temporary playlist view (nothing makes one: always null) and its
    // auto-remove flag, which follows "Auto remove played".
    PlaylistView* m_tempPlaylistView = nullptr;
    bool m_tempPlaylistAutoRemove = false;

    // Automix and party.
    // The automix item reads "Stop Automix" (its text is the only record).
    bool automixRunning() const;
    // The party entries that open the party dialog are enabled only while a
    // runner is installed; checked now and whenever the party menu opens.
    void followPartyRunner();
    void enablePartyDialogEntries();
    void runPartyDialog(bool showParty);

    // Engine state and action reactions.
    // Reacts to one property; false where the closing step is skipped.
    bool reactToProperty(dj::AUDIOEnum property, int channel, const QVariant& value);
    // The echoes of the browse, expand, load and pre-listen actions; false
    // where the closing step is skipped.
    bool reactToNavigation(dj::AUDIOEnum property, int channel, const QVariant& value);
    bool trackLoaded(int channel, const QString& path);
    void trackPlayed(const QString& path);
    void showAutomixState(bool running);
    bool deckPlaying(int channel) const;
    void setDeckPlaying(int channel, bool playing);
    void browseTable(int step);
    void browseTree(int step);
    void focusTable();
    void focusTreeFromTable();
    void toggleTreeNode();
    // False when the deck plays and the load was refused.
    bool loadSelectedOnto(int playingDeck, int loadChannel);
    void mirrorTreeEdit(dj::UIActionEnum action, const dj::control_value& value);
    QModelIndex mirroredNode(const QVariant& extra, bool playlist) const;
    void takeInstanceOptions(const dj::control_value& value);

    // Side panels, the browser extension and revealing a file.

    // The frame.
    int m_channel = 0;
    QFont m_font;
    QColor m_colour;
    QString m_instanceId;
    QString m_panelNames;
    bool m_modelBuilt = false;
    int m_baseX = 0;
    int m_baseY = 0;
    int m_baseWidth = 0;
    int m_baseHeight = 0;
    int m_sliderWidth = 14;
    int m_sliderHandleHeight = 6;
    bool m_automixRunning = false;
    bool m_writeTags = true;
    bool m_treeFocus = false;
    bool m_tallEnough = false;
    // The last walk of shownListHasPlayedTrack: the change numbers of the
    // lists and of the marks it was made under, and what it found.
    struct PlayedWalk {
        bool made = false;
        quint64 listChanges = 0;
        quint64 markChanges = 0;
        bool found = false;
    };
    PlayedWalk m_playedWalk;
    bool m_deck1Playing = false;
    bool m_deck2Playing = false;
    bool m_leftPanelLocked = true;
    bool m_rightPanelLocked = true;
    QStringList m_reanalysisPaths;
    int m_reanalysisPosition = 0;
    bool m_reanalysisPending = false;
    QModelIndex m_rememberedTableIndex;
    CheckLibWidget* m_checkLibPanel = nullptr;
    QWidget* m_mappingWidget = nullptr;
    QWidget* m_fileInfoDialog = nullptr;
    QPalette m_palette;

    QSplitter* m_splitter = nullptr;
    QSlider* m_treeSlider = nullptr;
    QSlider* m_tableSlider = nullptr;
    ExplorerTreeView* m_tree = nullptr;
    TrackListView* m_table = nullptr;
    QLabel* m_foldersLabel = nullptr;
    QWidget* m_searchColumn = nullptr;
    QLabel* m_searchLabel = nullptr;
    QLineEdit* m_searchEdit = nullptr;
    static constexpr int kSearchPauseMs = 150;
    QTimer m_searchPause;
    QLabel* m_coverLabel = nullptr;
    IconButton* m_buttons[ButtonCount] = {};
    QMenu* m_fadeMenu = nullptr;
    QMenu* m_playlistMenu = nullptr;
    QMenu* m_partyMenu = nullptr;
    QMenu* m_searchOptionsMenu = nullptr;
    QMenu* m_tracksMenu = nullptr;
    QMenu* m_favoriteMenu = nullptr;
    QMenu* m_dbMenu = nullptr;
};

}  // namespace dj::view
