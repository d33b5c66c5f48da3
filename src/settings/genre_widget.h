#pragma once
// The browser page's genre table (object "tableViewGenreColor" of its form):
// a table view over its own GenreTableModel, painted by a GenreItemDelegate.
// The page fills it from its genre list and reads its map when storing.
#include "settings/genre_table_model.h"

#include <QtWidgets/QTableView>

namespace dj {

class GenreItemDelegate;

class GenreWidget : public QTableView {
    Q_OBJECT
public:
    explicit GenreWidget(QWidget* parent = nullptr);

    GenreTableModel* genreModel() { return &m_model; }
    const QMap<QString, QColor>& genreColors() const { return m_model.genreColors(); }
    GenreItemDelegate* genreDelegate() const { return m_delegate; }

    // Sets each genre's colour from its colour text; a text that is no colour
    // gives opaque black. Other genres stay.
    void UpdateGenreColorPairs(const QMap<QString, QString>& pairs);
    // Removes the genre of the selected row; with none selected, nothing.
    void RemoveGenreColor();
    // Every row gets the common height: the size hint's height / 6.
    void applyRowHeights();

private:
    GenreTableModel m_model;
    GenreItemDelegate* m_delegate;
};

}  // namespace dj
