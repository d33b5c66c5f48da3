/*
 * Backs a flat two-column table with a QMap of genre colours plus a cached list of its keys.
 * clear, setColors and removeGenreAt go through change(), which edits the map and rebuilds the key
 * list inside one model reset, so views never see the two out of step. setRowColor instead edits
 * in place and signals a single cell.
 */
#include "settings/genre_table_model.h"

namespace dj {

GenreTableModel::GenreTableModel(QObject* parent) : QAbstractItemModel(parent) {}

QModelIndex GenreTableModel::index(int row, int column, const QModelIndex& parent) const
{
    if (!hasIndex(row, column, parent) || row >= rowCount())
        return QModelIndex();
    // Every cell gets internal id 0; with no child rows, row and column alone identify it.
    return createIndex(row, column, quintptr(0));
}

QModelIndex GenreTableModel::parent(const QModelIndex&) const { return QModelIndex(); }

int GenreTableModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_keys.size());
}

int GenreTableModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : 2; }

QVariant GenreTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_keys.size())
        return QVariant();
    const QString& genre = m_keys.at(index.row());
    if (role == Qt::DisplayRole && index.column() == 0)
        return genre;
    // Every name in m_keys comes from m_colors' keys, so a shown row always finds its colour.
    if (role == GenreColorRole && index.column() == 1)
        return m_colors.value(genre);
    return QVariant();
}

QVariant GenreTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    return QAbstractItemModel::headerData(section, orientation, role);
}

QString GenreTableModel::genreAt(int row) const { return row >= 0 && row < m_keys.size() ? m_keys.at(row) : QString(); }

template <typename Change>
void GenreTableModel::change(Change&& apply)
{
    beginResetModel();
    apply();
    // keys() follows QMap order, which is QString operator<; for example {"rock", "Jazz", "Rock"}
    // gives the rows Jazz, Rock, rock.
    m_keys = m_colors.keys();
    endResetModel();
}

void GenreTableModel::clear()
{
    change([this] { m_colors.clear(); });
}

void GenreTableModel::setColors(const QMap<QString, QColor>& colors)
{
    change([this, &colors] {
        for (auto it = colors.cbegin(); it != colors.cend(); ++it)
            m_colors.insert(it.key(), it.value());
    });
}

void GenreTableModel::setRowColor(int row, const QColor& color)
{
    if (row < 0 || row >= m_keys.size())
        return;
    // No reset is needed here: the key already exists, so insert only overwrites its colour and
    // the row order is unchanged.
    m_colors.insert(m_keys.at(row), color);
    const QModelIndex cell = index(row, 1);
    emit dataChanged(cell, cell, {GenreColorRole});
}

void GenreTableModel::removeGenreAt(int row)
{
    if (row < 0 || row >= m_keys.size())
        return;
    // The lambda reads the key before m_keys is rebuilt, so it is still this row's genre.
    change([this, row] { m_colors.remove(m_keys.at(row)); });
}

void GenreTableModel::updateView()
{
    beginResetModel();
    endResetModel();
    emit layoutAboutToBeChanged();
    emit layoutChanged();
}

}  // namespace dj

#include "moc_genre_table_model.cpp"
