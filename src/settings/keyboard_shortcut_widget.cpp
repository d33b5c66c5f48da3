/*
 * Captures one key combination into the hub's keyboard_shortcuts entry that the widget was made
 * for. A press records the key, and a release records it again and emits editingFinished, so the
 * delegate commits on the first release. Modifier-only presses record nothing, and releasing a
 * modifier ends the edit with whatever was recorded so far.
 */
#include "settings/keyboard_shortcut_widget.h"

#include "app/base/app_settings.h"
#include "settings/keyboard_shortcut_log.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QKeySequence>
#include <QtGui/QPainter>
#include <QtGui/QTextOption>

namespace dj {

namespace {

// Modifier keys: releasing one ends the edit; pressing one records nothing.
bool isModifier(int key)
{
    // Key 0 counts as a modifier: it records nothing, and its release still ends the edit.
    return key == 0 || key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Meta ||
           key == Qt::Key_Alt || key == Qt::Key_AltGr;
}

// Keys that neither record nor end the edit.
bool isInert(const QKeyEvent* event)
{
    return event->key() == Qt::Key_NumLock || event->key() == Qt::Key_Enter;
}

}  // namespace

KeyboardShortcutWidget::KeyboardShortcutWidget(int row, QWidget* parent)
    : QWidget(parent), _text(tr("Press key")), _row(row)
{
    QFont italic = font();
    italic.setItalic(true);
    setFont(italic);
    setFocusPolicy(Qt::StrongFocus);
}

bool KeyboardShortcutWidget::event(QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // QWidget::event would use Tab and Backtab to move focus before keyPressEvent ran; passing
        // them on here records them as keys.
        if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
            keyPressEvent(key);
            return true;
        }
    }
    return QWidget::event(event);
}

void KeyboardShortcutWidget::keyPressEvent(QKeyEvent* event)
{
    qCDebug(lcKeyboardShortcuts) << "key" << event->text() << event->key();
    if (isModifier(event->key()) || isInert(event))
        return;
    record(event);
}

void KeyboardShortcutWidget::keyReleaseEvent(QKeyEvent* event)
{
    if (isInert(event))
        return;
    // Releasing A while Ctrl is still down records Ctrl+A again and then ends the edit; releasing
    // Ctrl first ends it with the key recorded on the press.
    if (!isModifier(event->key()))
        record(event);
    emit editingFinished();
}

void KeyboardShortcutWidget::record(const QKeyEvent* event)
{
    if (_row < 0 || _row >= global_settings.keyboard_shortcuts.get().size())
        return;
    // Meta and keypad modifiers are dropped: Ctrl+Shift+A stays Ctrl+Shift+A, and Meta+A becomes
    // A.
    const Qt::KeyboardModifiers kept =
        event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    const QKeySequence key(QKeyCombination(kept, Qt::Key(event->key())));
    const int row = _row;
    global_settings.keyboard_shortcuts.update([row, &key](QList<KeyboardShorcut>& list) {
        if (row < list.size())
            list[row].key = key;
    });
    _text = key.toString(QKeySequence::NativeText);
    update();
}

void KeyboardShortcutWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::darkBlue);
    painter.setPen(Qt::white);
    QTextOption layout(Qt::AlignCenter);
    layout.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    painter.drawText(QRectF(rect()), _text, layout);
}

}  // namespace dj

#include "moc_keyboard_shortcut_widget.cpp"
