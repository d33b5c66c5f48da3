// The browser's seven menus and the options they keep in the library's
// key/value table (group "BROWSER"): the search fields, repeat, auto-remove
// and the fade length. The options are read while the menus are built and
// written whenever their entry changes, and once more by the destructor, so
// a crash loses nothing that was chosen in a menu.
#include "ui/browser/browser_view.h"

#include "app/base/app_settings.h"
#include "library/db/playlist_database.h"
#include "ui/browser/icon_button.h"

#include <QtGui/QActionGroup>
#include <QtWidgets/QMenu>

namespace dj::view {

namespace {

// The group under which every option in this file is written; reads pass the key alone to
// GetSettingsKeyValue.
const QString kOptionsGroup = QStringLiteral("BROWSER");
const QString kRepeatOption = QStringLiteral("REPEAT");
const QString kAutoRemoveOption = QStringLiteral("AUTO REMOVE PLAYED");
const QString kFadeOption = QStringLiteral("FADE LENGTH");

// The shared hover rule: a selected item gets a horizontal gradient from the dark menu background
// to light gray. Each look below appends it after its item rules.
const QString kMenuSelectedItemRule = QStringLiteral(
    "QMenu::item:selected{background:qlineargradient(x1:0,y1:1,x2:1, y2:1, stop:0 #1f1c1e, stop:1 #b3b3b3);}");

// The unframed look of the playlist, party, favourite and library menus, and the base of the
// indicator looks; disabled items get a gray background.
const QString kMenuPlainLook = QStringLiteral("QMenu {background:#1f1c1e;color:white;}QMenu::item{background:#1f1c1e;"
                                              "color:white;}") +
                               kMenuSelectedItemRule + QStringLiteral("QMenu::item:disabled{background:gray;}");

// The start of the framed looks: a 2px white border. Each look built on it adds the hover rule and
// its own disabled rule.
const QString kFramedMenuStart =
    QStringLiteral("QMenu {background:#1f1c1e;color:white;border: 2px solid white;}QMenu::item{background:#1f1c1e;"
                   "color:white;}");

// The track menu: thin white separators, and disabled items keep the dark background with gray
// text.
const QString kTrackMenuLook = kFramedMenuStart + QStringLiteral("QMenu::separator{background:white;height: 0.5px}") +
                               kMenuSelectedItemRule + QStringLiteral("QMenu::item:disabled{color:gray;}");
// The BPM submenu uses the track menu's rules without the separator rule.
const QString kBpmLook = kFramedMenuStart + kMenuSelectedItemRule + QStringLiteral("QMenu::item:disabled{color:gray;}");
// The File Operations submenu shows disabled items with a gray background instead of gray text.
const QString kFileOperationsLook =
    kFramedMenuStart + kMenuSelectedItemRule + QStringLiteral("QMenu::item:disabled{background:gray;}");

// The plain look with the check pictures for "exclusive" (radio) or
// "non-exclusive" (check) entries.
QString menuIndicatorLook(const QString& kind)
{
    // %1 appears four times and arg fills every one, so a single kind word yields the unchecked
    // and checked images, plain and hovered. Hovered and plain states use the same picture.
    return kMenuPlainLook +
           QStringLiteral("QMenu::indicator:%1:unchecked {image: url(:/sampler/checkbox_normal_settings.png);\t}"
                          "QMenu::indicator:%1:unchecked:selected {image: "
                          "url(:/sampler/checkbox_normal_settings.png);}QMenu::indicator:%1:checked {image: "
                          "url(:/sampler/checkbox_selected_settings.png);}QMenu::indicator:%1:checked:selected "
                          "{image: url(:/sampler/checkbox_selected_settings.png);}")
               .arg(kind);
}

// Every option read or write goes through the library's shared instance from getInstance.
dj::dbase::HPlaylistDatabase* optionsLibrary() { return dj::dbase::HPlaylistDatabase::getInstance(); }

// Flags are stored as "1" or "0". The loaders compare exactly against "1", so any other stored
// text, or a missing key, reads as off.
QString optionFlagText(bool on) { return on ? QStringLiteral("1") : QStringLiteral("0"); }

// The fade lengths offered, in menu order.
constexpr int kFadeSecondsOffered[] = {0, 1, 2, 4, 8, 16};

// The number a stored fade length names: its first "s" read as a blank,
// then a decimal integer with blanks around it; 0 when unreadable.
int storedFadeSeconds(QString value)
{
    // Only the first 's' becomes a blank. "8s" gives "8 ", trimmed to "8", so 8. An empty value
    // gives 0. "4ss" gives "4 s", which toInt cannot read, so 0.
    const qsizetype unit = value.indexOf(QLatin1Char('s'));
    if (unit >= 0)
        value[unit] = QLatin1Char(' ');
    return value.trimmed().toInt();
}

// An entry of a menu (none: offered nowhere), child of the browser, running
// `slot` of the browser when chosen.
template <typename Slot>
QAction* addMenuEntry(browser_view* browser, QMenu* menu, const QString& text, const QString& toolTip, Slot slot)
{
    // The browser, not the menu, is the parent, so an entry built with a null menu still lives as
    // long as the browser.
    auto* action = new QAction(text, browser);
    if (!toolTip.isEmpty())
        action->setToolTip(toolTip);
    // The browser is the connection's context, so the connection ends when the browser is
    // destroyed.
    QObject::connect(action, &QAction::triggered, browser, slot);
    if (menu)
        menu->addAction(action);
    return action;
}

}  // namespace

QMenu* browser_view::BuildFadeDurationMenu()
{
    auto* menu = new QMenu(tr("Fade Length"), this);
    // The group is owned by the menu. It is exclusive, so checking one entry unchecks the previous
    // one, which emits toggled(false).
    m_fadeGroup = new QActionGroup(menu);
    m_fadeGroup->setExclusive(true);
    // Entry i is built from element i, giving texts "0s" to "16s". LoadFadeDurationFromDB relies
    // on this same index to pass the seconds to the library.
    for (int seconds : kFadeSecondsOffered) {
        QAction* entry =
            addMenuEntry(this, menu, tr("%1s").arg(seconds), QString(), &browser_view::FadeDurationChanged);
        entry->setCheckable(true);
        m_fadeGroup->addAction(entry);
    }
    menu->setStyleSheet(menuIndicatorLook(QStringLiteral("exclusive")));
    // Loading runs before the toggled handlers below exist, so checking the stored entry does not
    // write it back. setChecked does not emit triggered, so FadeDurationChanged does not run
    // either.
    LoadFadeDurationFromDB();
    for (QAction* entry : m_fadeGroup->actions())
        connect(entry, &QAction::toggled, this, [this](bool checked) {
            // Only the newly checked entry saves. The entry unchecked by exclusivity toggles to
            // false and is ignored, so each change writes once.
            if (checked)
                SaveFadeDurationToDb();
        });
    return menu;
}

QMenu* browser_view::BuildMenuPlaylistMgmt()
{
    auto* menu = new QMenu(this);
    // The text follows m_automixRunning at build time only; showAutomixState rewrites it later
    // from the engine's reports.
    const QString automixText = m_automixRunning ? tr("Stop Automix") : tr("&Start Automix");
    m_startAutomixAction = addMenuEntry(this, menu, automixText, tr("Start automix"), &browser_view::StartAutomix);
    m_continueAutomixAction =
        addMenuEntry(this, menu, tr("Continue Automix"), tr("Continue Automix"), &browser_view::ContinueAutomix);
    // Hidden at build time; showAutomixState shows it whenever automix is reported as not running.
    m_continueAutomixAction->setVisible(false);
    menu->addSeparator();
    // The fade submenu appears only if m_fadeMenu is already set when this builder runs.
    if (m_fadeMenu)
        menu->addMenu(m_fadeMenu);
    menu->addSeparator();
    addMenuEntry(this, menu, tr("&Rename"), tr("Rename"), &browser_view::RenamePlaylist);
    addMenuEntry(this, menu, tr("&Clear"), tr("Clear"), &browser_view::clearPlaylist);
    addMenuEntry(this, menu, tr("&Delete"), tr("Delete"), &browser_view::DeletePlaylist);
    menu->addSeparator();
    addMenuEntry(this, menu, tr("&Shuffle"), tr("Shuffle"), &browser_view::shufflePlaylist);
    // A click on this checkable entry both runs RepeatPlaylist through triggered and stores the
    // flag through the toggled handler below.
    m_repeatAction = addMenuEntry(this, menu, tr("Repeat"), tr("Repeat"), &browser_view::RepeatPlaylist);
    m_repeatAction->setCheckable(true);
    addMenuEntry(this, menu, tr("&Remove duplicates"), tr("Remove duplicates"), &browser_view::removeDupItem);
    menu->addSeparator();
    addMenuEntry(this, menu, tr("&Save..."), QString(), &browser_view::SavePlaylist);

    // Built and connected, offered in no menu.
    m_autoRemoveAction = addMenuEntry(this, nullptr, QStringLiteral("Auto remove played"), tr("Start automix"),
                                      &browser_view::AutoremovePlaylistItem);
    // It is checkable so its state can be loaded, stored and read by AutoremovePlaylistItem,
    // although no menu offers it.
    m_autoRemoveAction->setCheckable(true);
    addMenuEntry(this, nullptr, tr("&Remove Already played"), tr("Remove already played"),
                 &browser_view::removePlaylistItem);
    menu->setStyleSheet(kMenuPlainLook);

    // Loading happens before the toggled connections, so loaded values are not written back. It
    // dereferences m_repeatAction and m_autoRemoveAction unchecked, so both must exist first.
    LoadPlaylistMgmtMenuOptionsFromDB();
    // Each toggle writes only the key. The library's automix repeat is set only by
    // LoadPlaylistMgmtMenuOptionsFromDB and by the property handler.
    connect(m_repeatAction, &QAction::toggled, this,
            [](bool on) { optionsLibrary()->SetSettingsKeyValues(kRepeatOption, optionFlagText(on), kOptionsGroup); });
    connect(m_autoRemoveAction, &QAction::toggled, this, [](bool on) {
        optionsLibrary()->SetSettingsKeyValues(kAutoRemoveOption, optionFlagText(on), kOptionsGroup);
    });
    return menu;
}

QMenu* browser_view::BuildMenuPartyMgmt()
{
    auto* menu = new QMenu(this);
    addMenuEntry(this, menu, tr("&Create a party"), QString(), &browser_view::UploadPartyToServer);
    addMenuEntry(this, menu, tr("&Get party info"), QString(), &browser_view::GetPartyInfoFromServer);
    addMenuEntry(this, menu, tr("&Empty party"), QString(), &browser_view::EmptyCurrentParty);
    menu->setStyleSheet(kMenuPlainLook);
    return menu;
}

QMenu* browser_view::BuildSearchOptionsMenu()
{
    // QT_TR_NOOP only marks the texts; tr(field) translates them at build time. The order must
    // match dj::dbase::searchOptionsKeyNames, because entry i is paired with key i.
    static const char* const kFields[] = {
        QT_TR_NOOP("&Title"),        QT_TR_NOOP("&Artist"),       QT_TR_NOOP("&File Name"), QT_TR_NOOP("&Album"),
        QT_TR_NOOP("&Genre"),        QT_TR_NOOP("&Year"),         QT_TR_NOOP("&BPM"),       QT_TR_NOOP("&Comment"),
        QT_TR_NOOP("&Album Artist"), QT_TR_NOOP("&Track Number"), QT_TR_NOOP("&Key"),
    };
    auto* menu = new QMenu(this);
    QList<QAction*> fields;
    for (const char* field : kFields) {
        // Built with no menu; addActions below adds them all in order once they are grouped.
        QAction* entry = addMenuEntry(this, nullptr, tr(field), QString(), &browser_view::SearchTrack);
        entry->setCheckable(true);
        fields.append(entry);
    }
    // The group exists so that Load and Save can walk the fields in order. It is owned by the
    // menu.
    m_searchGroup = new QActionGroup(menu);
    for (QAction* entry : fields)
        m_searchGroup->addAction(entry);
    menu->addActions(fields);
    menu->addSeparator();
    // "All Songs" is kept outside the group, so the search-field load and save skip it. Its state
    // lives in the global settings.
    m_allSongsAction = new QAction(tr("&All Songs"), this);
    m_allSongsAction->setCheckable(true);
    menu->addAction(m_allSongsAction);
    // Connected before setChecked, so if the global setting checks the entry,
    // global_search_option_changed runs. setChecked emits toggled only when the state changes.
    connect(m_allSongsAction, &QAction::toggled, this, &browser_view::global_search_option_changed);
    m_allSongsAction->setChecked(dj::global_settings.browser.get().global_search);
    // QActionGroup starts exclusive. Clearing that before loading lets several stored fields stay
    // checked; otherwise only the last one checked would remain.
    m_searchGroup->setExclusive(false);
    LoadSearchOptionsFromDB();
    menu->setStyleSheet(menuIndicatorLook(QStringLiteral("non-exclusive")));

    const QStringList& keys = dj::dbase::searchOptionsKeyNames;
    // Bounded by both lengths: fields or keys beyond the shorter list stay unconnected.
    for (qsizetype i = 0; i < fields.size() && i < keys.size(); ++i)
        connect(fields[i], &QAction::toggled, this, [key = keys[i]](bool on) {
            optionsLibrary()->SetSettingsKeyValues(key, optionFlagText(on), kOptionsGroup);
        });
    return menu;
}

QMenu* browser_view::BuildTracksMenu()
{
    auto* menu = new QMenu(this);
    addMenuEntry(this, menu, tr("&Pre-listen Track"), QString(), &browser_view::PreListenTrack);
    m_fileInfosAction = addMenuEntry(this, menu, tr("&File Infos"), QString(), &browser_view::FileInfos);
    addMenuEntry(this, menu, tr("&Relocate"), QString(), &browser_view::RelocateTrack);

    // The submenus are parented to the browser, not to the track menu, and each keeps its own
    // look.
    auto* bpmMenu = new QMenu(tr("BPM"), this);
    addMenuEntry(this, bpmMenu, tr("&Re-Analyze"), QString(), &browser_view::ReAnalyzeBPM);
    m_manualEditAction = addMenuEntry(this, bpmMenu, tr("&Manual Edit"), QString(), &browser_view::ManualEditBPM);
    bpmMenu->setStyleSheet(kBpmLook);
    menu->addMenu(bpmMenu);

    auto* fileMenu = new QMenu(tr("File Operations"), this);
    addMenuEntry(this, fileMenu, tr("&Rename"), QString(), &browser_view::RenameFile);
    addMenuEntry(this, fileMenu, tr("&Remove"), QString(), &browser_view::RemoveFile);
    addMenuEntry(this, fileMenu, tr("&Delete from disk"), QString(), &browser_view::DeleteFile);
    addMenuEntry(this, fileMenu, tr("&Copy to"), QString(), &browser_view::CopyToFile);
    addMenuEntry(this, fileMenu, tr("&Move to"), QString(), &browser_view::MoveToFile);
    addMenuEntry(this, fileMenu, tr("&Reveal in File Manager"), QString(), &browser_view::OpenInExplorer);
    fileMenu->setStyleSheet(kFileOperationsLook);
    menu->addMenu(fileMenu);

    menu->addSeparator();
    // The lambda reads m_channel at click time, so it follows the channel current then, not the
    // one at build.
    m_mixNowAction =
        addMenuEntry(this, menu, tr("&Mix now"), QString(), [this] { MixSong(dj::UIChannelIdEnum(m_channel)); });
    m_removeFromPlaylistAction =
        addMenuEntry(this, menu, tr("&Remove From Playlist"), QString(), &browser_view::RemoveSong);
    menu->setStyleSheet(kTrackMenuLook);
    return menu;
}

QMenu* browser_view::BuildFavoriteMenu()
{
    auto* menu = new QMenu(this);
    addMenuEntry(this, menu, tr("Refresh Favorite Folder"), QString(), &browser_view::RefreshFavFolder);
    addMenuEntry(this, menu, tr("Rename Favorite Folder"), QString(), &browser_view::RenameFavFolder);
    addMenuEntry(this, menu, tr("Delete Favorite Folder"), QString(), &browser_view::DeleteFavFolder);
    menu->setStyleSheet(kMenuPlainLook);
    return menu;
}

QMenu* browser_view::BuildDbManagementMenu()
{
    auto* menu = new QMenu(this);
    addMenuEntry(this, menu, tr("Check Library"), QString(), &browser_view::checkLib);
    addMenuEntry(this, menu, tr("Analyze"), QString(), &browser_view::analyze);
    addMenuEntry(this, menu, tr("Import Folder"), QString(), &browser_view::import_folder);
    addMenuEntry(this, menu, tr("Import Library"), QString(), &browser_view::import_lib);
    // Built with its text only: nothing scans disks.
    new QAction(tr("Scan Disks"), this);
    menu->setStyleSheet(kMenuPlainLook);
    return menu;
}

void browser_view::MenuSearchOptions()
{
    // The check is refreshed from the global settings before each showing, so the menu reflects
    // the current setting.
    if (m_allSongsAction)
        m_allSongsAction->setChecked(dj::global_settings.browser.get().global_search);
    // Nothing is shown when no button is stored under SearchOptions.
    if (IconButton* button = m_buttons[SearchOptions])
        button->showMenu();
}

void browser_view::LoadSearchOptionsFromDB()
{
    // There is no null check, so this needs m_searchGroup; BuildSearchOptionsMenu calls it after
    // creating the group. Entries without a key keep their state.
    const QList<QAction*> entries = m_searchGroup->actions();
    const QStringList& keys = dj::dbase::searchOptionsKeyNames;
    for (qsizetype i = 0; i < entries.size() && i < keys.size(); ++i)
        entries[i]->setChecked(optionsLibrary()->GetSettingsKeyValue(keys[i]) == QLatin1String("1"));
}

void browser_view::SaveSearchOptionsToDB()
{
    // Unlike loading, saving before the search menu exists does nothing.
    if (!m_searchGroup)
        return;
    const QList<QAction*> entries = m_searchGroup->actions();
    const QStringList& keys = dj::dbase::searchOptionsKeyNames;
    for (qsizetype i = 0; i < entries.size() && i < keys.size(); ++i)
        optionsLibrary()->SetSettingsKeyValues(keys[i], optionFlagText(entries[i]->isChecked()), kOptionsGroup);
}

void browser_view::LoadPlaylistMgmtMenuOptionsFromDB()
{
    // Repeat is read once and applied both to the entry and to the library's automix repeat.
    const bool repeat = optionsLibrary()->GetSettingsKeyValue(kRepeatOption) == QLatin1String("1");
    m_repeatAction->setChecked(repeat);
    optionsLibrary()->SetAutomixRepeat(repeat);
    // Only the check is set; setChecked does not trigger AutoremovePlaylistItem.
    m_autoRemoveAction->setChecked(optionsLibrary()->GetSettingsKeyValue(kAutoRemoveOption) == QLatin1String("1"));
}

void browser_view::SavePlaylistMgmtMenuOptionsToDB()
{
    // Each entry is checked separately, so saving works when only one of them has been built.
    if (m_repeatAction)
        optionsLibrary()->SetSettingsKeyValues(kRepeatOption, optionFlagText(m_repeatAction->isChecked()),
                                               kOptionsGroup);
    if (m_autoRemoveAction)
        optionsLibrary()->SetSettingsKeyValues(kAutoRemoveOption, optionFlagText(m_autoRemoveAction->isChecked()),
                                               kOptionsGroup);
}

void browser_view::LoadFadeDurationFromDB()
{
    // The stored text is normalised through a number: "4s" becomes 4, then "4"; an unreadable
    // value becomes "0".
    const QString wanted = QString::number(storedFadeSeconds(optionsLibrary()->GetSettingsKeyValue(kFadeOption)));
    const QList<QAction*> entries = m_fadeGroup->actions();
    for (qsizetype i = 0; i < entries.size(); ++i) {
        // This uses contains, not equality, and the first match in menu order wins. Wanted "1"
        // matches "1s" before "16s", and "6" would match "16s". A value not offered, such as "3",
        // matches nothing: no entry is checked and the library's fade is left unchanged.
        if (entries[i]->text().contains(wanted)) {
            entries[i]->setChecked(true);
            optionsLibrary()->SetFadeDuration(kFadeSecondsOffered[i]);
            return;
        }
    }
}

void browser_view::SaveFadeDurationToDb()
{
    if (!m_fadeGroup)
        return;
    for (QAction* entry : m_fadeGroup->actions()) {
        if (entry->isChecked()) {
            // The entry's text, such as "8s", is stored, and storedFadeSeconds reads it back. If
            // no entry is checked, nothing is written.
            optionsLibrary()->SetSettingsKeyValues(kFadeOption, entry->text(), kOptionsGroup);
            return;
        }
    }
}

}  // namespace dj::view
