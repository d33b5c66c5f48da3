#pragma once
// The item delegate of the track tables. It paints each cell's row
// background (a horizontal gradient on odd rows, black even rows), the
// selection, the column separator and, from the model's TrackItemPainter
// values, the Match indicator, the cover, the rating stars and the genre
// badge; other cells are Qt's own painting, 5 pixels in from each side. The
// Rating column is edited in place with a TrackItemEditor; the chosen
// count goes into the model and into the row's own track record.
#include "settings/types/odd_row_colours.h"

#include <QtCore/QString>
#include <QtGui/QColor>
#include <QtGui/QImage>
#include <QtWidgets/QStyledItemDelegate>

#include <vector>

namespace dj::dbase {

class TrackItemDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    // `highlightedRow` (-1 for none) is filled with `highlightColour`;
    // `playlistKey` is the table's key among the library's track lists;
    // `plain` turns the row backgrounds off and darkens the separators.
    TrackItemDelegate(QWidget* parent, int highlightedRow, QColor highlightColour, int playlistKey, bool plain);

    // The colour and intensity of the odd rows' gradient while the
    // alternate gradient is on.
    void setupAlternateGradient(QString colourName, float factor);
    // The table has the focus: odd rows in the alternate gradient, even
    // rows left as the view paints them. Off: the fixed dark gradient on
    // odd rows, black even rows.
    void setAlternateGradient(bool on) { m_alternateGradient = on; }
    bool alternateGradient() const { return m_alternateGradient; }
    int playlistKey() const { return m_playlistKey; }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // A star editor for a Rating cell holding a painter, Qt's editor for a
    // Rating cell of plain text, none for any other column.
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    // The star editor starts from the cell's stars (within the maximum).
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    // The chosen stars go to the model as a painter (edit role) and, as
    // decimal text, into the Rating of the row's own track (its record
    // under Qt::UserRole); a row without a record gets nothing written.
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

public slots:
    // The star editor finished: its stars are committed, then it closes.
    void commitAndCloseEditor();

private:
    // An odd row's gradient drawn once per cell size and pair of end colours.
    struct OddRowPicture {
        QSize size;
        qreal pixelRatio = 1.0;
        QRgb left = 0;
        QRgb right = 0;
        QImage picture;
    };

    void paintRowBackground(QPainter* painter, const QRect& rect, int row) const;
    // The column separator on the cell's right edge, down the empty part of
    // the table below the last row.
    void paintSeparator(QPainter* painter, const QRect& rect, const QModelIndex& index) const;
    const QImage& oddRowPicture(const QSize& size, qreal pixelRatio, const QColor& left, const QColor& right) const;

    int m_highlightedRow;
    QColor m_highlightColour;
    int m_playlistKey;
    bool m_plain;
    bool m_alternateGradient = false;
    QString m_alternateColourName = QStringLiteral("#000000");
    float m_alternateFactor = 0.15f;
    // The odd rows' ends from the colour name and factor above.
    OddRowColours m_alternateColours = oddRowColours(QColor(m_alternateColourName), m_alternateFactor);
    mutable std::vector<OddRowPicture> m_oddRowPictures;
};

}  // namespace dj::dbase
