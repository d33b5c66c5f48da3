// Loading a track onto a deck, pre-listening and the selected track's cover.
#include "ui/browser/browser_view.h"

#include "library/db/covers/cover_image_manager.h"
#include "library/db/playlist_database.h"
#include "library/models/browser_model.h"
#include "library/models/search_table_model.h"
#include "library/models/widgets/file_infos_dialog.h"
#include "ui/browser/explorer_tree_view.h"
#include "ui/browser/icon_button.h"
#include "ui/browser/track_list_view.h"

#include <QtCore/QFileInfo>
#include <QtGui/QPixmap>
#include <QtWidgets/QLabel>

namespace dj::view {

namespace {

using dj::dbase::SearchTableModel;
using dj::dbase::TrackPtr;

// A usable index has a model and a non-negative row and column.
bool usable(const QModelIndex& index) { return index.row() >= 0 && index.column() >= 0 && index.model(); }

// A null track comes back when the row holds no track.
TrackPtr trackAt(const QModelIndex& index) { return index.data(SearchTableModel::TrackRole).value<TrackPtr>(); }

QImage cachedCover(const TrackPtr& track, QSize size)
{
    // This is a cache lookup by cover column and absolute path at the given size. The image is
    // null when that size is not cached.
    return dj::CoverImageManager::getInstance()->getImage(track->column(dj::dbase::COLUMN_coverimage),
                                                          track->column(dj::dbase::COLUMN_absolute_path), size);
}

}  // namespace

int browser_view::currentSourceCategory() const
{
    const QModelIndex current = m_tree->currentIndex();
    // 0 when the tree has no current node.
    return current.isValid() ? current.data(dj::dbase::BrowserModel::CategoryRole).toInt() : 0;
}

void browser_view::LoadFile(QModelIndex index)
{
    if (!usable(index))
        return;
    const QString path = index.data(SearchTableModel::PathRole).toString();
    dj::control_value value;
    // The missing-file error goes out on channel 0. It is checked before the both-decks-playing
    // error, so a missing file is reported even when both decks play.
    if (!QFileInfo::exists(path)) {
        value.text = tr("File %1 does not exist. Please relocate.").arg(path);
        sendLearnable(dj::ACTION_browser_error, 0, value);
        return;
    }
    if (m_deck1Playing && m_deck2Playing) {
        const dj::UIDJError error{dj::DJERROR_track_load,
                                  tr("All decks are playing. Stop one deck to load a new Track!"), 95, m_channel};
        emit send_error(dj::DJERROR_track_load, m_channel, QVariant::fromValue(error));
        return;
    }
    value.text = path;
    // The instance id in extra names this browser as the loader.
    value.extra = QVariant(m_instanceId);
    sendLearnable(dj::ACTION_load, m_channel, value);
}

void browser_view::PreListenTrack()
{
    const QModelIndex index = m_table->currentIndex();
    if (!usable(index))
        return;
    const TrackPtr track = trackAt(index);
    // Pre-listening uses the track's absolute path column, not the row's path role.
    const QString path = track ? track->column(dj::dbase::COLUMN_absolute_path) : QString();
    if (path.isEmpty())
        return;
    dj::control_value value;
    value.text = path;
    sendLearnable(dj::ACTION_file_prelisten, m_channel, value);
}

void browser_view::TracklistItemSelected(QModelIndex)
{
    // Only channel 0 shows covers and the create-playlist button.
    if (m_channel != 0)
        return;
    const QModelIndexList rows = m_table->GetSelectedIndexes();
    if (rows.isEmpty()) {
        m_coverLabel->clear();
        m_buttons[CreatePlaylistButton]->hide();
        return;
    }
    // A cover is shown only for a single selected row.
    if (rows.size() == 1)
        ProcessCoverForSelectedTrack(m_table->currentIndex());
    const int category = currentSourceCategory();
    // The button is shown only outside playlist files and party nodes, and only when the view is
    // tall enough.
    m_buttons[CreatePlaylistButton]->setVisible(category != dj::dbase::CATEGORY_playlist_file &&
                                                category != dj::dbase::CATEGORY_my_party && m_tallEnough);
}

void browser_view::ShowCreatePlaylist()
{
    const QModelIndexList rows = m_table->GetSelectedIndexes();
    if (rows.isEmpty()) {
        if (m_channel == 0)
            m_coverLabel->clear();
        m_buttons[CreatePlaylistButton]->hide();
        return;
    }
    // The passed index is ignored by TracklistItemSelected, which reads the selection itself.
    // Party nodes are not excluded here, and other channels always hide the button.
    if (rows.size() == 1 && m_channel == 0)
        TracklistItemSelected(m_table->currentIndex());
    m_buttons[CreatePlaylistButton]->setVisible(currentSourceCategory() != dj::dbase::CATEGORY_playlist_file &&
                                                m_channel == 0 && m_tallEnough);
}

void browser_view::ProcessCoverForSelectedTrack(QModelIndex index)
{
    if (m_channel != 0)
        return;
    const TrackPtr track = usable(index) ? trackAt(index) : TrackPtr();
    if (!track) {
        m_coverLabel->clear();
        return;
    }
    const QSize size = m_coverLabel->size();
    const QImage image = cachedCover(track, size);
    // The label is cleared and a cover is requested at the label's size. updateCoverForTrack takes
    // a later notice for that size.
    if (image.isNull()) {
        m_coverLabel->clear();
        dj::dbase::HPlaylistDatabase::getInstance()->ProcessTracksCover(track, size, QVariant());
        return;
    }
    m_coverLabel->setPixmap(QPixmap::fromImage(image));
}

void browser_view::updateCoverForTrack(QString track, QSize resolution, QVariant)
{
    // While the file-info dialog is open, every notice goes to it and the label is left alone.
    // Only a size equal to the dialog's cover size is used, and the dialog gets its own copy of
    // the image.
    if (m_fileInfoDialog) {
        auto* dialog = qobject_cast<dj::dbase::FileInfosDialog*>(m_fileInfoDialog);
        if (dialog && resolution == dialog->GetCoverArtSize() && dialog->track()) {
            const QImage image = cachedCover(dialog->track(), resolution);
            if (!image.isNull())
                dialog->SetCoverArt(image.copy());
        }
        return;
    }
    // Otherwise only channel 0 and the label's exact size are accepted.
    if (m_channel != 0 || resolution != m_coverLabel->size())
        return;
    const QModelIndexList rows = m_table->GetSelectedIndexes();
    if (rows.size() != 1 || track.isEmpty())
        return;
    const TrackPtr known = dj::dbase::HPlaylistDatabase::getInstance()->m_allTracksValue(track);
    // The library's track for the notified path must be the same object as the single selected
    // row's track. A notice for another track is ignored.
    if (!known || known != trackAt(rows.first()))
        return;
    const QImage image = cachedCover(known, resolution);
    // A null image clears the label.
    if (image.isNull())
        m_coverLabel->clear();
    else
        m_coverLabel->setPixmap(QPixmap::fromImage(image));
}

}  // namespace dj::view
