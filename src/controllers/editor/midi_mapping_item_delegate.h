#pragma once
// Paints the cells of the on-screen mapping editor's binding table straight
// from the mapping's binding list (row i is binding i): the control's kind as
// a picture, its message, the action's category, the deck and the action,
// over a grid of right and bottom lines. It makes no editors: the cells are
// read-only.
#include <QtGui/QImage>
#include <QtWidgets/QStyledItemDelegate>

#include <array>

namespace dj {

class MappingData;

class MIDIMappingItemDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    // `data` is not owned and must outlive the delegate.
    MIDIMappingItemDelegate(MappingData* data, QObject* parent);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

    // The text of a text column (1 to 4) for binding `row`; empty otherwise.
    QString cellText(int row, int column) const;

private:
    void paintPicture(QPainter* painter, const QRect& cell, int controlType) const;
    void paintText(QPainter* painter, const QRect& cell, int column, const QString& text) const;

    MappingData* data;
    std::array<QImage, 4> pictures;  // button, knob, encoder, output
};

}  // namespace dj
