// The source tree's delegate: one row height for every item, and a focused
// item drawn exactly like an unfocused one.
#include "ui/browser/no_focus_delegate.h"

#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtGui/QStandardItemModel>
#include <QtWidgets/QTreeView>

#include <gtest/gtest.h>

namespace browser_test {
namespace {

QImage paintItem(const QStyledItemDelegate& delegate, const QModelIndex& index, QStyleOptionViewItem option)
{
    QImage image(option.rect.size(), QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    delegate.paint(&painter, option, index);
    return image;
}

TEST(NoFocusDelegate, OneRowHeightAndNoFocusFrame)
{
    QStandardItemModel model;
    model.appendRow(new QStandardItem(QStringLiteral("Favourite folders")));
    model.appendRow(new QStandardItem(QStringLiteral("A much longer name of a playlist")));
    QTreeView tree;  // the style options of a real view
    tree.setModel(&model);
    const dj::view::NoFocusDelegate delegate(26);
    QStyledItemDelegate base;
    for (int row = 0; row < 2; ++row) {
        QStyleOptionViewItem option;
        option.initFrom(&tree);
        option.rect = QRect(0, 0, 240, 26);
        option.font = tree.font();
        option.fontMetrics = tree.fontMetrics();
        const QModelIndex index = model.index(row, 0);
        const QSize size = delegate.sizeHint(option, index);
        EXPECT_EQ(size.height(), 26);
        EXPECT_EQ(size.width(), base.sizeHint(option, index).width());

        option.state |= QStyle::State_Selected | QStyle::State_Active | QStyle::State_Enabled;
        QStyleOptionViewItem focused(option);
        focused.state |= QStyle::State_HasFocus;
        EXPECT_EQ(paintItem(delegate, index, focused), paintItem(delegate, index, option));
        // The plain delegate would draw the frame here.
        EXPECT_NE(paintItem(base, index, focused), paintItem(base, index, option));
    }
}

}  // namespace
}  // namespace browser_test
