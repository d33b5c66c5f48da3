/*
 * Builds the editor of a binding's control cell. It takes one of two forms, chosen at construction
 * from global_settings.learn_mode. A waiting editor paints a message and finishes on the first
 * send_midi_action from the MidiController instance. A chooser lists the shared control set's
 * names beside an Edit button. edit_midi_event runs the MIDI or HID control dialog on the chosen
 * control, stores an accepted result in the shared set, refills and reselects the chooser, and
 * emits editingFinished, which the delegate turns into a commit and close.
 */
#include "controllers/editor/midi_command_widget.h"

#include "app/base/app_settings.h"
#include "controllers/editor/editor_styles.h"
#include "controllers/editor/hid_message_edit.h"
#include "controllers/editor/midi_combo_box.h"
#include "controllers/editor/midi_message_edit.h"
#include "controllers/midi_controller.h"

#include <QtGui/QPainter>
#include <QtGui/QTextOption>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>

#include <algorithm>

namespace dj {

namespace {

constexpr int kEditButtonWidth = 24;
constexpr qreal kEditFontScale = 0.8;

// The control's name of binding `row` of `id`; empty when there is none.
QString boundControlName(const console_id& id, int row)
{
    // The list is copied from the hub; a row out of range gives an empty name, so nothing is
    // preselected.
    const QList<ConsoleAction> bindings = global_settings.controller_actions.get().value(id);
    return row >= 0 && row < bindings.size() ? bindings.at(row).control.name : QString();
}

// Runs a control dialog on a copy of `control`; when it is accepted,
// `control` becomes the dialog's control.
template <class Dialog>
bool runDialog(ConsoleControl& control, QWidget* parent)
{
    Dialog dialog(control, parent);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // The edited control is copied out only after Ok; a cancel leaves the caller's control as it
    // was.
    control = dialog.control;
    return true;
}

}  // namespace

MidiCommandWidget::MidiCommandWidget(int row, console_id id, QHash<QString, ConsoleControl>* controls,
                                     QWidget* parent)
    : QWidget(parent), _row(row), _console_id(std::move(id)), _controls(controls)
{
    if (global_settings.learn_mode) {
        QFont italic = font();
        italic.setItalic(true);
        setFont(italic);
        _text = tr("Waiting for MIDI input...");
        connect(midi::MidiController::instance(), &midi::MidiController::send_midi_action, this,
                &MidiCommandWidget::receive_midi_event);
        // Returning before buildChooser leaves _combo null, which isWaiting, currentName and
        // edit_midi_event rely on.
        return;
    }
    buildChooser();
}

void MidiCommandWidget::buildChooser()
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    _combo = new MidiComboBox(this);
    // Preselects the control currently bound to this row.
    fillCombo(boundControlName(_console_id, _row));
    layout->addWidget(_combo);

    auto* edit = new QPushButton(tr("Edit"), this);
    edit->setStyleSheet(controller_editor_style::dialogButtons() + QStringLiteral("QPushButton { height:23; width: 24;}"));
    QFont small = edit->font();
    small.setPointSizeF(small.pointSizeF() * kEditFontScale);
    edit->setFont(small);
    edit->setMaximumWidth(kEditButtonWidth);
    connect(edit, &QPushButton::clicked, this, &MidiCommandWidget::edit_midi_event);
    layout->addWidget(edit);

    // The widget takes no focus itself; focus given to it by the table goes to the combo box.
    setFocusPolicy(Qt::NoFocus);
    setFocusProxy(_combo);
    // A filled background keeps the cell's own text, painted by the table under the editor, from
    // showing through.
    setAutoFillBackground(true);
}

void MidiCommandWidget::fillCombo(const QString& name)
{
    QStringList names = _controls->keys();
    // Sorted because a QHash's key order is arbitrary.
    std::sort(names.begin(), names.end());
    _combo->clear();
    _combo->addItems(names);
    // Editable, so that a new control name can be typed; commitMidiData then opens the dialog for
    // it.
    _combo->setEditable(true);
    _combo->setCurrentIndex(int(names.indexOf(name)));
    // Scrolls the line edit back to the start of a long name, with no text selected.
    _combo->lineEdit()->home(false);
}

QString MidiCommandWidget::currentName() const { return _combo ? _combo->currentText() : QString(); }

void MidiCommandWidget::paintEvent(QPaintEvent* event)
{
    // Learn mode is read again at paint time; the hand-painted form is dark blue with the waiting
    // text centred and wrapped.
    if (!global_settings.learn_mode) {
        QWidget::paintEvent(event);
        return;
    }
    QPainter painter(this);
    painter.fillRect(rect(), Qt::darkBlue);
    painter.setPen(Qt::white);
    QTextOption option(Qt::AlignCenter);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    painter.drawText(QRectF(rect()), _text, option);
}

// Any action from the engine ends the wait; its arguments are not read.
void MidiCommandWidget::receive_midi_event() { emit editingFinished(); }

bool MidiCommandWidget::runControlDialog(ConsoleControl& control)
{
    // The console id's hid flag picks the dialog type for this controller.
    return _console_id.hid ? runDialog<hid_message_edit>(control, this) : runDialog<midi_message_edit>(control, this);
}

// A renamed control is added under its new name; the old entry stays.
void MidiCommandWidget::edit_midi_event()
{
    if (!_combo)
        return;
    const QString name = _combo->currentText();
    // An unknown name gives a default control; taking the typed text as its name makes the dialog
    // start from that name.
    ConsoleControl control = _controls->value(name);
    if (control.name.isEmpty())
        control.name = name;
    const bool accepted = runControlDialog(control);
    // Focus returns to the chooser after the modal dialog, whether it was accepted or not.
    _combo->setFocus(Qt::OtherFocusReason);
    if (!accepted)
        return;
    _controls->insert(control.name, control);
    // Reselecting the stored name makes currentName return it, which commitMidiData reads right
    // after this call.
    fillCombo(control.name);
    // When called from commitMidiData, this reaches commitAndCloseMidiEditor while _committing is
    // set, so only a notice is owed.
    emit editingFinished();
}

}  // namespace dj

#include "moc_midi_command_widget.cpp"
