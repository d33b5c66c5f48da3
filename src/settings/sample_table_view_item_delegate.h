#pragma once
// Paints the cells of the browser page's preview table the way the library's
// track tables paint their rows: even rows flat in the highlight colour, odd
// rows a horizontal gradient made from the highlight colour and the colour
// intensity (oddRowColours), each cell with a separator line at its right.
#include <QtCore/QString>
#include <QtWidgets/QStyledItemDelegate>

#include <utility>

namespace dj {

class sampleTableViewItemDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit sampleTableViewItemDelegate(QObject* parent = nullptr);

    // Neither setter repaints; the page repaints the table.
    void setColor(QString color) { m_color = std::move(color); }
    void setIntensity(float intensity) { m_intensity = intensity; }
    QString color() const { return m_color; }
    float intensity() const { return m_intensity; }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // The separator's colour.
    static QColor separatorColor() { return QColor(0x69, 0x81, 0x98); }

private:
    QString m_color = QStringLiteral("#1F1F1F");
    float m_intensity = 0.15f;
};

}  // namespace dj
