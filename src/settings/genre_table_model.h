#pragma once
// The genre colours of the browser page's genre table: a map from genre name
// to colour, ordered by plain comparison of the names (case-sensitive, so
// "Rock" and "rock" are two genres). Row r is the r-th name; column 0 shows
// the name, column 1 hands out the colour under GenreColorRole. A sorted
// list of the names is kept beside the map and rebuilt on each change, so a
// painted cell finds its row without walking the map.
#include <QtCore/QAbstractItemModel>
#include <QtCore/QMap>
#include <QtCore/QStringList>
#include <QtGui/QColor>

namespace dj {

class GenreTableModel : public QAbstractItemModel {
    Q_OBJECT
public:
    // The role of a row's colour (a QColor) in column 1.
    static constexpr int GenreColorRole = Qt::UserRole + 3;

    explicit GenreTableModel(QObject* parent = nullptr);

    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    const QMap<QString, QColor>& genreColors() const { return m_colors; }
    // The genre of a row; empty outside the rows.
    QString genreAt(int row) const;
    // Empties the map.
    void clear();
    // Sets the colour of each given genre; other genres keep theirs.
    void setColors(const QMap<QString, QColor>& colors);
    // Sets the colour of the genre of a row (column 1 of the row changes).
    void setRowColor(int row, const QColor& color);
    // Removes the genre of a row; nothing outside the rows.
    void removeGenreAt(int row);
    // Makes the views read every row again.
    void updateView();

private:
    // Every change of the map goes through here: the key list follows it
    // inside one model reset.
    template <typename Change>
    void change(Change&& apply);

    QMap<QString, QColor> m_colors;
    QStringList m_keys;  // m_colors' keys in order
};

}  // namespace dj
