/*
 * Paints and edits the keyboard page's table straight from the hub's keyboard_shortcuts list; the
 * delegate keeps no copy of it. paint and the helpers read an entry by row and skip rows outside
 * the list. The Key column's capture widget writes the key itself and then commits through
 * commitAndCloseKeyEditor. The Action column's typed text is read in setModelData and written back
 * in its canonical form.
 */
#include "settings/keyboard_shortcut_item_delegate.h"

#include "app/base/app_settings.h"
#include "controllers/editor/editor_styles.h"
#include "controllers/editor/value_edit.h"
#include "settings/keyboard_map.h"
#include "settings/keyboard_shortcut_log.h"
#include "settings/keyboard_shortcut_widget.h"

#include <QtCore/QEvent>
#include <QtGui/QLinearGradient>
#include <QtGui/QPainter>
#include <QtGui/QTextOption>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QStyle>

#include <array>

namespace dj {

namespace {

const QColor kDivider(0x69, 0x81, 0x98);
const QColor kGradientLeft(0x1f, 0x1c, 0x1e);
const QColor kGradientRight(0xb3, 0xb3, 0xb3);
constexpr int kDividerWidth = 2;
constexpr int kActionMargin = 5;

// The entry at `row`, or nothing outside the list.
bool entryAt(int row, KeyboardShorcut& entry)
{
    // get() gives the whole list as it is now; the bounds check covers stale rows from a table
    // that has not caught up.
    const QList<KeyboardShorcut> list = global_settings.keyboard_shortcuts.get();
    if (row < 0 || row >= list.size())
        return false;
    entry = list.at(row);
    return true;
}

void setEntry(int row, UIActionEnum action, int channel, const control_value& value)
{
    // The bound is checked again inside update because the list there may differ from the one the
    // caller saw; the key is left as it is.
    global_settings.keyboard_shortcuts.update([&](QList<KeyboardShorcut>& list) {
        if (row < 0 || row >= list.size())
            return;
        list[row].action = action;
        list[row].channel = channel;
        list[row].value = value;
    });
}

void drawWrapped(QPainter* painter, const QRect& area, const QString& text, Qt::Alignment alignment)
{
    QTextOption layout(alignment);
    layout.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    painter->drawText(QRectF(area), text, layout);
}

}  // namespace

KeyboardShortcutItemDelegate::KeyboardShortcutItemDelegate(QObject* parent) : QStyledItemDelegate(parent) {}

bool KeyboardShortcutItemDelegate::eventFilter(QObject* editor, QEvent* event)
{
    qCDebug(lcKeyboardShortcuts) << "Event Type" << int(event->type());
    // Returning false keeps the base filter from treating Tab, Return or Escape as commit, close
    // or move, so the capture widget receives them.
    if (event->type() == QEvent::KeyPress)
        return false;
    return QStyledItemDelegate::eventFilter(editor, event);
}

void KeyboardShortcutItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                         const QModelIndex& index) const
{
    const QRect cell = option.rect;
    painter->save();
    if (option.state & (QStyle::State_Selected | QStyle::State_MouseOver)) {
        QLinearGradient gradient(cell.topLeft(), cell.topRight());
        gradient.setColorAt(0, kGradientLeft);
        gradient.setColorAt(1, kGradientRight);
        painter->fillRect(cell, gradient);
    }
    // The divider covers the column's last kDividerWidth pixels: with a right edge at 99 and a
    // width of 2, it fills x 98 and 99.
    if (index.column() == kKeyColumn)
        painter->fillRect(QRect(cell.right() - kDividerWidth + 1, cell.top(), kDividerWidth, cell.height()), kDivider);
    painter->setPen(Qt::white);
    KeyboardShorcut entry;
    // A stale row still gets its background and divider, but no text.
    if (entryAt(index.row(), entry)) {
        if (index.column() == kKeyColumn)
            drawWrapped(painter, cell, entry.key.toString(QKeySequence::NativeText), Qt::AlignCenter);
        else
            drawWrapped(painter, cell.adjusted(kActionMargin, 0, -kActionMargin, 0),
                        get_string_from_action(index.row()), Qt::AlignLeft | Qt::AlignTop);
    }
    painter->restore();
}

QWidget* KeyboardShortcutItemDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                                    const QModelIndex& index) const
{
    if (index.column() != kKeyColumn)
        return QStyledItemDelegate::createEditor(parent, option, index);
    // The widget writes the captured key into the list itself, so committing only refreshes the
    // model's text.
    auto* editor = new KeyboardShortcutWidget(index.row(), parent);
    connect(editor, &KeyboardShortcutWidget::editingFinished, this,
            &KeyboardShortcutItemDelegate::commitAndCloseKeyEditor);
    return editor;
}

void KeyboardShortcutItemDelegate::commitAndCloseKeyEditor()
{
    auto* editor = qobject_cast<KeyboardShortcutWidget*>(sender());
    if (!editor)
        return;
    emit commitData(editor);
    emit closeEditor(editor, QAbstractItemDelegate::NoHint);
}

void KeyboardShortcutItemDelegate::setModelData(QWidget* editor, QAbstractItemModel* model,
                                                const QModelIndex& index) const
{
    const int row = index.row();
    KeyboardShorcut entry;
    // This read comes after the capture widget stored its key, so entry.key is the recorded key.
    if (!entryAt(row, entry))
        return;
    QStyledItemDelegate::setModelData(editor, model, index);
    if (index.column() == kKeyColumn) {
        // Whatever the base call wrote is replaced with the key as the list now holds it.
        model->setData(index, entry.key.toString(QKeySequence::NativeText), Qt::EditRole);
        return;
    }
    // The base call has just put the typed text into the model, so it is read back from there and
    // then replaced with the canonical form, e.g. chann=default action=BPM_tap value="1".
    writeAction(row, model->data(index, Qt::DisplayRole).toString());
    model->setData(index, get_keyboard_action_string(row), Qt::EditRole);
}

void KeyboardShortcutItemDelegate::writeAction(int row, const QString& typed) const
{
    qCDebug(lcKeyboardShortcuts) << "typed action" << typed;
    auto action = UIActionEnum(0);
    auto channel = UIChannelIdEnum(0);
    control_value value;
    if (get_keyboard_action_from_string(typed, action, channel, value)) {
        setEntry(row, action, channel, value);
        return;
    }
    // A keyboard shortcut has no conditions: the dialog's are dropped.
    std::array<int, 4> conditions = {-1, -1, -1, -1};
    // The dialog gets the addresses of action, channel and value as the failed read left them.
    // Only on Accepted is what they then hold written into the row; Rejected leaves the entry
    // untouched.
    value_edit dialog(&action, &channel, &value, conditions.data(), qobject_cast<QWidget*>(parent()));
    dialog.setWindowTitle(tr("Invalid action string"));
    dialog.setStyleSheet(dialog.styleSheet() + controller_editor_style::darkDialog() +
                         QStringLiteral("QGroupBox{font-weight: bold;color:#E6E6E6}"));
    if (dialog.exec() == QDialog::Accepted)
        setEntry(row, action, channel, value);
}

bool KeyboardShortcutItemDelegate::editorEvent(QEvent* event, QAbstractItemModel* model,
                                               const QStyleOptionViewItem& option, const QModelIndex& index)
{
    if (event->type() == QEvent::MouseButtonDblClick) {
        KeyboardShorcut entry;
        // Returning false without the base call means the delegate does not handle a double click
        // on a Key cell or on a stale row.
        if (!entryAt(index.row(), entry) || index.column() == kKeyColumn)
            return false;
    }
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}

}  // namespace dj

#include "moc_keyboard_shortcut_item_delegate.cpp"
