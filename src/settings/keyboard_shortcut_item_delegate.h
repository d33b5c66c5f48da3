#pragma once
// The item delegate of the keyboard page's table. It paints both columns from
// the hub's keyboard_shortcuts (row i is entry i), edits the Key column with
// the key-capture widget KeyboardShortcutWidget and the Action column as a
// typed action string; a text that does not read opens the binding editor
// (dj::value_edit) titled "Invalid action string". Every edit goes straight
// into the list. GUI thread only.
#include <QtWidgets/QStyledItemDelegate>

namespace dj {

class KeyboardShortcutItemDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit KeyboardShortcutItemDelegate(QObject* parent = nullptr);

    // The table's columns.
    static constexpr int kKeyColumn = 0;
    static constexpr int kActionColumn = 1;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

public slots:
    // Commits and closes the key-capture widget that sent the signal, staying
    // on its cell.
    void commitAndCloseKeyEditor();

protected:
    // Key presses go to the open editor untouched (Tab, Return and Escape
    // are keys to record, not moves); other events get the standard handling.
    bool eventFilter(QObject* editor, QEvent* event) override;
    // A double click on a Key cell, or on a row outside the list, is left to
    // the view.
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

private:
    // Reads the typed action into the entry, or asks the binding editor.
    void writeAction(int row, const QString& typed) const;
};

}  // namespace dj
