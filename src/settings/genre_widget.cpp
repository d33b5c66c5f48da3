/*
 * A QTableView that owns its GenreTableModel by value and a GenreItemDelegate parented to itself.
 * Its methods turn page actions into model calls and then force a full refresh through updateView.
 */
#include "settings/genre_widget.h"

#include "settings/genre_item_delegate.h"

#include <QtCore/QItemSelectionModel>

#include <algorithm>
#include <functional>

namespace dj {

namespace {
constexpr int kRowsPerHint = 6;
}

GenreWidget::GenreWidget(QWidget* parent) : QTableView(parent), m_delegate(new GenreItemDelegate(this))
{
    setModel(&m_model);
    setItemDelegate(m_delegate);
    setFrameStyle(QFrame::Plain | QFrame::NoFrame);
}

void GenreWidget::UpdateGenreColorPairs(const QMap<QString, QString>& pairs)
{
    QMap<QString, QColor> colors;
    for (auto it = pairs.cbegin(); it != pairs.cend(); ++it) {
        const QColor parsed = QColor::fromString(it.value());
        // The colour is rebuilt from red, green and blue alone, so any alpha in the text is
        // dropped; for example "#80ff0000" is stored as opaque red.
        colors.insert(it.key(), parsed.isValid() ? QColor(parsed.red(), parsed.green(), parsed.blue()) : QColor(Qt::black));
    }
    m_model.setColors(colors);
    m_model.updateView();
}

void GenreWidget::RemoveGenreColor()
{
    QList<int> rows;
    if (selectionModel()) {
        for (const QModelIndex& row : selectionModel()->selectedRows())
            rows.append(row.row());
    }
    // Later rows first, so that each row still names its genre.
    std::sort(rows.begin(), rows.end(), std::greater<>());
    for (int row : rows)
        m_model.removeGenreAt(row);
    m_model.updateView();
}

void GenreWidget::applyRowHeights()
{
    // Integer division: a hint height of 200 gives rows 33 px high.
    const int height = sizeHint().height() / kRowsPerHint;
    for (int row = 0; row < m_model.rowCount(); ++row)
        setRowHeight(row, height);
}

}  // namespace dj

#include "moc_genre_widget.cpp"
