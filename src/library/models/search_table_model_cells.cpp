// The track table's cells, header and status text.
#include "library/db/covers/cover_image_manager.h"
#include "library/db/playlist_database.h"
#include "library/models/library_models_log.h"
#include "library/models/search_table_model.h"
#include "library/models/track_cell_texts.h"
#include "library/models/track_item_painter.h"
#include "library/models/types/text_formatting.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QBrush>

#include <array>
#include <utility>

namespace dj::dbase {

namespace {

// The Match texts of the scores 0 to 5.
const std::array<QString, 6>& matchTexts()
{
    // The index is the score, in steps of 20%: a score of 3 shows "60%".
    static const std::array<QString, 6> texts = {QStringLiteral("0%"),  QStringLiteral("20%"), QStringLiteral("40%"),
                                                 QStringLiteral("60%"), QStringLiteral("80%"), QStringLiteral("100%")};
    return texts;
}

QVariant bpmText(const QString& text)
{
    const float bpm = text.toFloat();
    // Empty, zero or unparsable BPM text gives an empty cell; "128" shows as "128.00".
    if (text.isEmpty() || bpm == 0.0f)
        return QString();
    return QString::asprintf("%.2f", double(bpm));
}

QVariant matchText(const QString& text)
{
    const int score = text.toInt();
    // Scores outside 0 to 5 give no text; text that is not a number reads as 0 and shows "0%".
    if (score < 0 || score >= int(matchTexts().size()))
        return QVariant();
    return matchTexts()[std::size_t(score)];
}

QVariant genreBadge(const QString& genre)
{
    // A genre without an entry in genreColors keeps a transparent badge; the lookup is exact and
    // case-sensitive.
    QColor color(Qt::transparent);
    if (!genre.isEmpty()) {
        const QMap<QString, QColor> colors = HPlaylistDatabase::getInstance()->genreColors();
        const auto found = colors.constFind(genre);
        if (found != colors.cend())
            color = *found;
    }
    return QVariant::fromValue(TrackItemPainter(0, 5, 0, QString(), color, genre));
}

QVariant ratingStars(const QString& rating)
{
    return QVariant::fromValue(TrackItemPainter(rating.toInt(), 5, 0, QString(), QColor(Qt::black), QString()));
}

}  // namespace

QVariant SearchTableModel::data(const QModelIndex& index, int role) const
{
    const TrackList& tracks = shownList();
    // Rows past the shown list and columns past ColumnCount give an empty variant.
    if (!index.isValid() || index.row() >= tracks.size() || index.column() >= ColumnCount)
        return QVariant();
    const TrackPtr& track = tracks.at(index.row());
    if (!track) {
        qCDebug(lcLibraryModels) << "This NULL pointer crash the application";
        return QVariant();
    }
    const int column = index.column();
    switch (role) {
    case Qt::DecorationRole: return column == COLUMN_genre ? genreBadge(track->column(COLUMN_genre)) : QVariant();
    case Qt::SizeHintRole: return column == COLUMN_coverimage ? QVariant(100) : QVariant();
    case Qt::TextAlignmentRole: return int(Qt::AlignLeft);
    case Qt::DisplayRole:
    // Display and edit share one text, so an editor starts from what the cell shows.
    case Qt::EditRole: return displayText(track, index.row(), column);
    // Tracks played since start are drawn in yellow; other rows keep the view's colour.
    case Qt::ForegroundRole: return track->playedSinceStart() ? QVariant(QColor(Qt::yellow)) : QVariant();
    case TrackRole: return QVariant::fromValue(track);
    case PathRole:
    // Both path roles give the absolute path.
    case PathRole2: return track->column(COLUMN_absolute_path);
    default: return QVariant();
    }
}

QVariant SearchTableModel::displayText(const TrackPtr& track, int row, int column) const
{
    switch (column) {
    case COLUMN_bpm: return bpmText(track->column(column));
    case COLUMN_length: return lengthCellText(track->column(column));
    // The Match cell is brought up to date with the current reference before its score is read.
    case COLUMN_match: refreshMatch(track); return matchText(track->column(column));
    case COLUMN_key: return keyText(track->column(column));
    case COLUMN_coverimage: return coverCell(track, row);
    case COLUMN_file_size: return fileSizeCellText(track->column(column));
    case COLUMN_rating: return ratingStars(track->column(column));
    default: return track->column(column);
    }
}

QVariant SearchTableModel::keyText(const QString& text) const
{
    // Empty key text stays empty, while a number outside 0 to KeyCount - 1 gives no text.
    if (text.isEmpty())
        return text;
    const int key = text.toInt();
    if (key < 0 || key >= KeyCount)
        return QVariant();
    // m_keyNames chooses key_name, otherwise open_key_name is used.
    const auto& names = m_keyNames ? key_name : open_key_name;
    return QString::fromLatin1(names[std::size_t(key)]);
}

QVariant SearchTableModel::coverCell(const TrackPtr& track, int row) const
{
    const auto [coverPath, filePath] = track->readLocked([](const auto& columns, bool, bool) {
        return std::pair(columns[COLUMN_coverimage], columns[COLUMN_absolute_path]);
    });
    const QImage picture = CoverImageManager::getInstance()->getImage(coverPath, filePath, CoverSize);
    if (!picture.isNull())
        return QVariant::fromValue(TrackItemPainter(picture));
    // When no image is ready, the database is asked to process the cover, with the row passed
    // along, and the cell stays empty for now.
    HPlaylistDatabase::getInstance()->ProcessTracksCover(track, CoverSize, QVariant(row));
    return QVariant();
}

QVariant SearchTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    switch (role) {
    case Qt::DisplayRole:
        // A name is given only for horizontal sections inside both ColumnCount and the database's
        // column order.
        if (orientation == Qt::Horizontal && section >= 0 && section < ColumnCount &&
            section < HPlaylistDatabase::getInstance()->columnOrder().size()) {
            const QByteArray name = columnNames.at(section).toUtf8();
            // The name is translated in the "ActionString" context and shown in upper case.
            return QCoreApplication::translate("ActionString", name.constData()).toUpper();
        }
        break;
    case Qt::TextAlignmentRole: return int(Qt::AlignLeft);
    case Qt::ForegroundRole: return QBrush(Qt::white);
    default: break;
    }
    // Vertical headers, other roles and sections out of range fall back to the base model.
    return QAbstractItemModel::headerData(section, orientation, role);
}

QString SearchTableModel::GetTotalTimeString() const
{
    const qsizetype count = shownList().size();
    // While searching, the total comes from the search result; otherwise GetTotalSeconds gives the
    // main list's total.
    const int seconds = searching() ? m_searchTotalSeconds : GetTotalSeconds();
    // An empty list or no time gives no text; otherwise, for example, "12 songs, " followed by the
    // pretty time.
    if (count == 0 || seconds <= 0)
        return QString();
    return QString::number(count) + tr(" songs, ") + secToPrettyTime(seconds);
}

}  // namespace dj::dbase
