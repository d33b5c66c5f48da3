#pragma once
// The item delegate of a controller's binding table ("Midi command" |
// "Action"). Row r of the table is binding r of the controller's list in the
// change hub, and every edit is written straight into that list:
//  - "Midi command" opens a MidiCommandWidget; the control it chose (or that
//    its control dialog made) becomes the binding's control when the editor
//    commits. A close through "Edit" or a waiting editor's first controller
//    action sends one midi change notice.
//  - "Action" is edited as text: the typed action string becomes the
//    binding's action, channel, value, conditions and takeover, the cell shows
//    it in normal form, and one notice is sent. A double click opens the
//    binding value dialog instead ("Edit action"); Ok keeps its edits (one
//    notice), Cancel restores the cell.
// A row whose binding is no longer in the list (the list shrank while an
// editor was open) is never written. GUI thread only; the control set
// belongs to the tab and must outlive the delegate.
#include "app/vocabulary/vocabulary.h"
#include "controllers/types/console_action.h"
#include "controllers/types/console_control.h"
#include "controllers/types/console_id.h"

#include <QtCore/QHash>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtWidgets/QStyledItemDelegate>

#include <functional>

namespace dj {

class MidiActionItemDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    // The delegate of controller `id`'s table `parent`, choosing among
    // `controls`. Its commitData reaches commitMidiData before the view.
    MidiActionItemDelegate(console_id id, QHash<QString, ConsoleControl>* controls, QWidget* parent);

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

private slots:
    void commitAndCloseMidiEditor();
    void commitMidiData(QWidget* editor);

private:
    bool hasBinding(int row) const;
    // Applies `change` to binding `row` in the hub; false, with nothing
    // written, when the list has no such row.
    bool changeBinding(int row, const std::function<void(ConsoleAction&)>& change) const;
    // The action string of binding `row`; empty when there is none.
    QString actionText(int row) const;
    void takeActionText(QAbstractItemModel* model, const QModelIndex& index) const;
    // The double click on an "Action" cell.
    void editAction(QAbstractItemModel* model, const QModelIndex& index);

    QHash<QString, ConsoleControl>* _controls;
    console_id _console_id;
    // The chooser whose commit runs its control dialog: its own close
    // request then only owes the notice, which the commit sends once the
    // control is bound (the commit's caller closes it).
    QPointer<QWidget> _committing;
    bool _noticeOwed = false;
};

}  // namespace dj
