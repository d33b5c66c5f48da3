// The party menu's actions.
#include "ui/browser/browser_view.h"

#include "library/db/playlist_database.h"
#include "ui/browser/explorer_tree_view.h"
#include "ui/browser/party_dialog_runner.h"
#include "ui/browser/track_list_view.h"

#include <QtGui/QAction>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMessageBox>

namespace dj::view {

namespace {

// The look of the refusal box from UploadPartyToServer: a black dialog, bold light text, and
// buttons drawn from one image per state.
const QString kRefusalLook = QStringLiteral(
    "QDialog{ font-weight=bold;border-width: 4px; background:#000000;}QLabel{font-weight: bold;color:#E6E6E6}"
    "QAbstractButton{font-weight: bold;text-align: center;color:#E6E6E6}QPushButton "
    "{border-image:url(:/closeDialog/res/btn_normal.png);}QPushButton:normal "
    "{border-image:url(:/closeDialog/res/btn_normal.png);}QPushButton:disabled "
    "{border-image:url(:/closeDialog/res/btn_disabled.png);}QPushButton:hover "
    "{border-image:url(:/closeDialog/res/btn_hover.png);}QPushButton:pressed "
    "{border-image:url(:/closeDialog/res/btn_pressed.png);}QPushButton::menu-indicator{background: "
    "transparent;}QPushButton { width: 120; height:23;}");

// The party entries that open the party dialog.
constexpr const char* kDialogEntries[] = {QT_TRANSLATE_NOOP("dj::view::browser_view", "&Create a party"),
                                          QT_TRANSLATE_NOOP("dj::view::browser_view", "&Get party info")};

}  // namespace

void browser_view::followPartyRunner()
{
    // Without a party menu nothing is connected, and the entries are never enabled or disabled
    // here.
    if (!m_partyMenu)
        return;
    // The entries are re-evaluated each time the menu is about to show, and once now, so they
    // follow whether a runner is installed at that moment.
    connect(m_partyMenu, &QMenu::aboutToShow, this, &browser_view::enablePartyDialogEntries);
    enablePartyDialogEntries();
}

void browser_view::enablePartyDialogEntries()
{
    const bool runnable = bool(partyDialogRunner());
    for (const char* text : kDialogEntries) {
        for (QAction* entry : m_partyMenu->actions()) {
            // Matched by translated text. The marker uses the browser_view context, so tr here
            // gives the same string. An entry whose text differs is left alone.
            if (entry->text() == tr(text))
                entry->setEnabled(runnable);
        }
    }
}

void browser_view::runPartyDialog(bool showParty)
{
    // Without an installed runner nothing happens; the menu entries are disabled in that case
    // anyway.
    if (const PartyDialogRunner& run = partyDialogRunner())
        run(showParty, this);
}

void browser_view::UploadPartyToServer()
{
    // A non-empty trackList(0) opens the dialog in upload mode (false); an empty one gets the
    // modal refusal box instead.
    if (!dj::dbase::HPlaylistDatabase::getInstance()->trackList(0).isEmpty()) {
        runPartyDialog(false);
        return;
    }
    QMessageBox box(QMessageBox::Critical, tr("Could not upload your party"),
                    tr("You must add some tracks to your party before you can upload it"), QMessageBox::Ok, this,
                    Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    box.setStyleSheet(kRefusalLook);
    box.exec();
}

// true asks the runner to show the existing party's information.
void browser_view::GetPartyInfoFromServer() { runPartyDialog(true); }

// A search shows its own rows: it is ended first (emptying the search row
// ends it), so that every track of the party leaves, not only the matching
// ones.
void browser_view::EmptyCurrentParty()
{
    ClearSearchText();
    m_table->RemoveAllItems();
    // After the table is emptied, the library's UpdatePlaylist runs for the tree's current item on
    // this browser's channel.
    dj::dbase::HPlaylistDatabase::getInstance()->UpdatePlaylist(m_tree->GetItemPath(), m_channel);
}

}  // namespace dj::view
