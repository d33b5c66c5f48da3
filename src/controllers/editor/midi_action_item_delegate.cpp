/*
 * Edits one controller's bindings, held in global_settings.controller_actions under its console
 * id, through the table's two columns. Every write goes through changeBinding, which checks the
 * row again inside the hub update, and each finished change emits settings_changed(SETTINGS_midi).
 * Action text is parsed by get_midi_action_from_string and shown again by
 * get_string_from_midi_action. The control column uses a MidiCommandWidget whose chosen name is
 * looked up in the tab's control set. commitAndCloseMidiEditor and commitMidiData share
 * _committing and _noticeOwed, so a close requested while a commit's control dialog runs becomes a
 * single deferred notice.
 */
#include "controllers/editor/midi_action_item_delegate.h"

#include "app/base/app_settings.h"
#include "controllers/editor/controller_editor_log.h"
#include "controllers/editor/editor_styles.h"
#include "controllers/editor/midi_command_widget.h"
#include "controllers/editor/value_edit.h"
#include "controllers/mapping/action_string.h"

#include <QtCore/QEvent>
#include <QtCore/QList>

#include <array>
#include <utility>

namespace dj {

namespace {

enum Column { ControlColumn = 0, ActionColumn = 1 };

// What an action string gives, read from the defaults of a new binding.
struct ParsedAction {
    UIActionEnum action = ACTION_nothing;
    UIChannelIdEnum channel = CHANNEL_default;
    control_value value;
    // The array is handed to the parser and to the value dialog as a raw pointer to its four
    // slots; any slot they leave alone keeps -1.
    std::array<int, 4> conditions{-1, -1, -1, -1};
    bool takeover = false;
};

// Any text reads: what the parser makes of unknown parts is the result.
ParsedAction parseAction(const QString& text)
{
    ParsedAction parsed;
    get_midi_action_from_string(text, parsed.action, parsed.channel, parsed.value, parsed.conditions.data(),
                                parsed.takeover);
    return parsed;
}

void applyAction(ConsoleAction& binding, const ParsedAction& parsed)
{
    binding.action = parsed.action;
    binding.channel = parsed.channel;
    binding.value = parsed.value;
    binding.conditions = parsed.conditions;
    binding.takeover = parsed.takeover;
}

void notifyChanged() { emit global_settings.settings_changed(SETTINGS_midi); }

}  // namespace

MidiActionItemDelegate::MidiActionItemDelegate(console_id id, QHash<QString, ConsoleControl>* controls,
                                               QWidget* parent)
    : QStyledItemDelegate(parent), _controls(controls), _console_id(std::move(id))
{
    // Connected here, before the view connects its own handler when the delegate is installed. Qt
    // calls slots in connection order, so commitMidiData binds the control before the view's
    // setModelData reads it back.
    connect(this, &QAbstractItemDelegate::commitData, this, &MidiActionItemDelegate::commitMidiData);
}

bool MidiActionItemDelegate::hasBinding(int row) const
{
    // A console id that is missing from the map counts as an empty list, so every row fails.
    return row >= 0 && row < global_settings.controller_actions.get().value(_console_id).size();
}

bool MidiActionItemDelegate::changeBinding(int row, const std::function<void(ConsoleAction&)>& change) const
{
    bool changed = false;
    // The row is checked against the same list that is then written. The contains test avoids the
    // map's operator[] creating an empty entry for this id.
    global_settings.controller_actions.update([&](auto& map) {
        if (!map.contains(_console_id))
            return;
        QList<ConsoleAction>& list = map[_console_id];
        if (row < 0 || row >= list.size())
            return;
        change(list[row]);
        changed = true;
    });
    if (!changed)
        qCDebug(lcControllerEditor) << "The binding of row" << row << "is gone; nothing is written";
    return changed;
}

QString MidiActionItemDelegate::actionText(int row) const
{
    // A copy of the list is read, so the text reflects the hub after any change already made.
    const QList<ConsoleAction> list = global_settings.controller_actions.get().value(_console_id);
    return row >= 0 && row < list.size() ? get_string_from_midi_action(list.at(row)) : QString();
}

QWidget* MidiActionItemDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                              const QModelIndex& index) const
{
    switch (index.column()) {
    case ControlColumn: {
        // The widget gets the row and the shared control set rather than the index; commitMidiData
        // later reads the row back from the widget.
        auto* editor = new MidiCommandWidget(index.row(), _console_id, _controls, parent);
        // The editor's editingFinished (an accepted dialog, or a controller action for a waiting
        // editor) commits and closes it.
        connect(editor, &MidiCommandWidget::editingFinished, this, &MidiActionItemDelegate::commitAndCloseMidiEditor);
        return editor;
    }
    case ActionColumn:
        return QStyledItemDelegate::createEditor(parent, option, index);
    default:
        return nullptr;
    }
}

void MidiActionItemDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    // For a row whose binding is gone, the model cell keeps its old text and nothing is parsed.
    if (!hasBinding(index.row()))
        return;
    switch (index.column()) {
    case ActionColumn:
        // The typed text goes into the model first, so that takeActionText can read it back from
        // the index.
        QStyledItemDelegate::setModelData(editor, model, index);
        takeActionText(model, index);
        break;
    case ControlColumn: {
        QStyledItemDelegate::setModelData(editor, model, index);
        // The base write is overwritten with the name that commitMidiData has already bound. A
        // typed name that never became a control is therefore replaced by the binding's existing
        // control name.
        const QList<ConsoleAction> list = global_settings.controller_actions.get().value(_console_id);
        if (index.row() < list.size())
            model->setData(index, list.at(index.row()).control.name);
        break;
    }
    default:
        qCDebug(lcControllerEditor) << "Unknown column";
    }
}

void MidiActionItemDelegate::takeActionText(QAbstractItemModel* model, const QModelIndex& index) const
{
    const QString text = index.data(Qt::DisplayRole).toString();
    qCDebug(lcControllerEditor) << text;
    const ParsedAction parsed = parseAction(text);
    // When the row has vanished, the cell keeps the typed text and no notice is sent.
    if (!changeBinding(index.row(), [&](ConsoleAction& binding) { applyAction(binding, parsed); }))
        return;
    // The cell is rewritten with the binding's string in normal form, so any part of the text the
    // parser did not take is dropped from view.
    model->setData(index, actionText(index.row()));
    notifyChanged();
}

bool MidiActionItemDelegate::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                                         const QModelIndex& index)
{
    // Only double clicks are intercepted; SelectedClicked and other events keep the base
    // behaviour.
    if (event->type() != QEvent::MouseButtonDblClick)
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    // Returning false on the control column lets the view's DoubleClicked trigger open the
    // MidiCommandWidget. On the action column, returning true consumes the click, so no text
    // editor opens.
    if (!hasBinding(index.row()) || index.column() == ControlColumn)
        return false;
    if (index.column() != ActionColumn) {
        qCDebug(lcControllerEditor) << "Unknown column";
        return false;
    }
    editAction(model, index);
    return true;
}

void MidiActionItemDelegate::editAction(QAbstractItemModel* model, const QModelIndex& index)
{
    const QString text = index.data(Qt::DisplayRole).toString();
    qCDebug(lcControllerEditor) << text;
    ParsedAction working = parseAction(text);
    // The dialog edits the working copy through pointers; the stored binding is untouched until
    // Ok.
    value_edit dialog(&working.action, &working.channel, &working.value, working.conditions.data(),
                      qobject_cast<QWidget*>(parent()));
    dialog.setStyleSheet(controller_editor_style::darkDialog() +
                         QStringLiteral("QGroupBox{font-weight: bold;color:#E6E6E6}"));
    dialog.setWindowTitle(tr("Edit action"));
    if (dialog.exec() == QDialog::Accepted &&
        changeBinding(index.row(), [&](ConsoleAction& binding) { applyAction(binding, working); }))
        notifyChanged();
    // The cell is rewritten after either Ok or Cancel, so Cancel shows the stored binding again in
    // normal form.
    if (hasBinding(index.row()))
        model->setData(index, actionText(index.row()));
}

void MidiActionItemDelegate::commitAndCloseMidiEditor()
{
    auto* editor = qobject_cast<QWidget*>(sender());
    if (!editor)
        return;
    // The editor's dialog is running inside commitMidiData. Closing now would delete the editor
    // mid-commit, so only a notice is recorded, and the commit sends it once the control is bound.
    if (editor == _committing) {
        _noticeOwed = true;
        return;
    }
    // commitData first runs commitMidiData, then the view's setModelData; the editor is closed
    // only after both.
    emit commitData(editor);
    emit closeEditor(editor, QAbstractItemDelegate::NoHint);
    notifyChanged();
}

void MidiActionItemDelegate::commitMidiData(QWidget* editor)
{
    auto* chooser = qobject_cast<MidiCommandWidget*>(editor);
    // A waiting editor has no chooser, so it binds nothing; the same holds for any editor while
    // learn mode is on.
    if (global_settings.learn_mode || !chooser || chooser->isWaiting())
        return;
    const int row = chooser->row();
    if (!hasBinding(row)) {
        qCDebug(lcControllerEditor) << "The binding of row" << row << "is gone; nothing is bound";
        return;
    }
    bool noticeOwed = false;
    // For a typed name that is not in the set, the control dialog opens on it; when accepted,
    // edit_midi_event inserts the control into the set.
    if (!_controls->contains(chooser->currentName())) {
        // The dialog's nested event loop can delete the editor, for example when the table is
        // rebuilt. The QPointer notices this so that nothing more is read from it.
        const QPointer<MidiCommandWidget> alive(chooser);
        _committing = chooser;
        chooser->edit_midi_event();
        _committing = nullptr;
        // exchange takes the flag and clears it in one step, so a stale notice never carries over
        // into a later commit.
        noticeOwed = std::exchange(_noticeOwed, false);
        if (!alive)
            return;
    }
    const QString name = chooser->currentName();
    // After a cancelled dialog the name is still unknown, so the binding keeps its control.
    if (_controls->contains(name))
        changeBinding(row, [&](ConsoleAction& binding) { binding.control = _controls->value(name); });
    // The notice goes out only when the dialog asked for a close; the ordinary close path sends
    // its own notice in commitAndCloseMidiEditor.
    if (noticeOwed)
        notifyChanged();
}

}  // namespace dj

#include "moc_midi_action_item_delegate.cpp"
