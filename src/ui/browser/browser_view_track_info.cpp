// Track information, relocation and BPM from the track menu.
#include "ui/browser/browser_view.h"

#include "ui/browser/browser_track_rows.h"
#include "ui/browser/icon_button.h"
#include "ui/browser/track_file_dialogs.h"
#include "ui/browser/track_list_view.h"

#include "library/db/covers/cover_image_manager.h"
#include "library/db/playlist_database.h"
#include "library/db/track/playlist_path.h"
#include "library/models/search_table_model.h"
#include "library/models/tags/tags_management.h"
#include "library/models/widgets/edit_bpm_dialog.h"
#include "library/models/widgets/file_infos_dialog.h"

#include "app/base/app_settings.h"
#include "app/base/folders.h"
#include "app/base/universal_separators.h"

#include <QtCore/QDateTime>
#include <QtCore/QFileInfo>
#include <QtCore/QVector>

namespace dj::view {

namespace {
namespace info_steps {

using dj::dbase::HPlaylistDatabase;
using dj::dbase::TrackPtr;

// Applied to the file-information dialog in FileInfos.
const char* const kFileInfosLook =
    "QDialog{ font-weight=bold;border-width: 4px; background:#000000;}"
    "QScrollArea QWidget { background-color:#595959;}"
    "QScrollArea QComboBox{background:#666666; color:#E6E6E6; }"
    "QAbstractButton{font-weight: bold;text-align: center;color:#E6E6E6}"
    "QLabel{font-weight: bold;color:#E6E6E6}"
    "QGroupBox{font-weight: bold;color:#E6E6E6}"
    "QPlainTextEdit{background:#666666; color:#E6E6E6; border: 1px solid #595959;}"
    "QPlainTextEdit:disabled{background:#8C8C8C; color:#BFBFBF; border: 1px solid #595959;}"
    "QLineEdit {background:#666666; color:#E6E6E6; border: 1px solid #595959;}"
    "QLineEdit:disabled{background:#8C8C8C; color:#BFBFBF; border: 1px solid #595959;}";

// The columns the tag writer takes from a track; every other entry is "".
const int kWrittenTagColumns[] = {dj::dbase::COLUMN_title,        dj::dbase::COLUMN_artist,
                                  dj::dbase::COLUMN_bpm,          dj::dbase::COLUMN_genre,
                                  dj::dbase::COLUMN_album,        dj::dbase::COLUMN_comment,
                                  dj::dbase::COLUMN_composer,     dj::dbase::COLUMN_album_artist,
                                  dj::dbase::COLUMN_tracknumber,  dj::dbase::COLUMN_year};

// Builds a vector of ColumnCount empty strings and fills only the listed columns, indexed by
// column number. Each listed column must therefore be below ColumnCount.
QVector<QString> tagListOf(const TrackPtr& track)
{
    QVector<QString> tags(dj::dbase::ColumnCount);
    for (const int column : kWrittenTagColumns)
        tags[column] = track->column(column);
    return tags;
}

}  // namespace info_steps
}  // namespace

using dj::dbase::HPlaylistDatabase;
using dj::dbase::TrackPtr;
using namespace info_steps;

void browser_view::FileInfos()
{
    // Without a current track nothing opens.
    const TrackPtr track = track_rows::currentTrack(*m_table);
    if (!track)
        return;
    HPlaylistDatabase* library = HPlaylistDatabase::getInstance();
    dj::dbase::FileInfosDialog dialog(track, m_writeTags, this);
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.setStyleSheet(QString::fromLatin1(kFileInfosLook));
    const QSize coverSize = dialog.GetCoverArtSize();
    const QImage cover = dj::CoverImageManager::getInstance()->getImage(
        track->column(dj::dbase::COLUMN_coverimage), track->column(dj::dbase::COLUMN_absolute_path), coverSize);
    // When the cover manager returns no image, the library is asked to produce the cover.
    // m_fileInfoDialog points at this stack dialog only while it is open, and it is reset as soon
    // as exec returns.
    if (cover.isNull()) {
        m_fileInfoDialog = &dialog;
        library->ProcessTracksCover(track, coverSize, QVariant());
    } else {
        dialog.SetCoverArt(cover);
    }
    // exec blocks until the dialog closes, so the dialog outlives every use of m_fileInfoDialog
    // above.
    const int answer = dialog.exec();
    m_fileInfoDialog = nullptr;
    // Nothing is written unless the dialog was accepted and tag writing is switched on.
    if (answer != QDialog::Accepted || !m_writeTags)
        return;

    const QString path = dj::dbase::currentFilePath(*track);
    track->setTagsRead(true);
    track->UpdateBeats();
    library->SetGenreColor(track->column(dj::dbase::COLUMN_genre));
    // The tag list carries the track's columns as edited in the dialog.
    dj::audio::TagsManagement().writeTags(path, tagListOf(track));
    // The file date is read only after writeTags, so the stored date is the modification time that
    // the write left on the file.
    track->setColumn(dj::dbase::COLUMN_file_date, QFileInfo(path).lastModified().toString(Qt::TextDate));
    // The track is re-entered under its current file path and then queued to be saved.
    library->m_allTracksInsert(path, track);
    library->UpdateTracksToSave({track});

    dj::control_value value;
    value.text = path;
    // The database action carries the path and an extra of 1.
    value.extra = QVariant(int(1));
    emit do_action(dj::ACTION_database, m_channel, value);
}

void browser_view::RelocateTrack()
{
    const TrackPtr track = track_rows::currentTrack(*m_table);
    if (!track)
        return;
    // Relocation is only for a track whose file is gone. A track whose file still exists only gets
    // an error message on channel 0.
    if (QFileInfo::exists(dj::toUniversalSeparators(track->column(dj::dbase::COLUMN_absolute_path)))) {
        dj::control_value value;
        value.text = tr("No missing track to relocate. Relocating aborted.");
        sendLearnable(dj::ACTION_browser_error, 0, value);
        return;
    }
    HPlaylistDatabase* library = HPlaylistDatabase::getInstance();
    // With patterns *.mp3 and *.flac the filter reads "Music files (*.mp3 *.flac )", trailing
    // space included.
    QString filter = QStringLiteral("Music files (");
    for (const QString& pattern : library->GetMusicTypeFileList())
        filter += QStringLiteral("%1 ").arg(pattern);
    filter += QLatin1Char(')');
    const QString chosen = TrackFileDialogs::askFile(filter, dj::get_user_directory());
    // An empty answer, as from a cancelled dialog, leaves the track unchanged.
    if (!chosen.isEmpty())
        library->RelocateTrack(track, chosen);
}

void browser_view::ReAnalyzeBPM()
{
    // Each call starts a new list, so an earlier request's paths are dropped.
    m_reanalysisPaths.clear();
    m_reanalysisPosition = 0;
    const QModelIndexList selected = m_table->GetSelectedIndexes();
    const QModelIndexList visible = m_table->GetVisibleIndexes();
    // The stop button shows on channel 0 even when no path ends up queued.
    if (m_channel == 0)
        m_buttons[StopAnalysis]->show();
    HPlaylistDatabase* library = HPlaylistDatabase::getInstance();
    for (const QModelIndex& index : selected) {
        // Selected rows that the table does not currently show are skipped.
        if (!visible.contains(index))
            continue;
        const QString path = index.data(dj::dbase::SearchTableModel::PathRole2).toString();
        // Each missing file is reported on channel 0 and skipped, and the other paths still go on.
        if (!QFileInfo::exists(path)) {
            dj::control_value value;
            value.text = tr("File %1 does not exist. Please relocate.").arg(path);
            emit do_action(dj::ACTION_browser_error, 0, value);
            continue;
        }
        m_reanalysisPaths.append(path);
        // Analysis of each remaining path is requested at once, in the background.
        library->GetMediaInfo(path, true, m_channel, dj::ANALYZE_background);
    }
}

void browser_view::StartAnalyzeTrack()
{
    // The call does nothing when the position is at or past the end of the list. It does not
    // advance m_reanalysisPosition itself.
    if (m_reanalysisPaths.isEmpty() || m_reanalysisPaths.size() <= m_reanalysisPosition)
        return;
    HPlaylistDatabase::getInstance()->GetMediaInfo(m_reanalysisPaths.at(m_reanalysisPosition), true, m_channel,
                                                   dj::ANALYZE_background);
    // The pending flag stays set until the next UpdateTrackList clears it.
    m_reanalysisPending = true;
}

void browser_view::ManualEditBPM()
{
    const TrackPtr track = track_rows::currentTrack(*m_table);
    if (!track)
        return;
    // The dialog has no parent and runs modally, and its result is not used.
    dj::dbase::EditBPMDialog dialog(track, nullptr);
    dialog.exec();
}

}  // namespace dj::view
