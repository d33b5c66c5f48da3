#pragma once
// The key-capture editor of the keyboard page's Key column: records the key
// pressed (with Shift, Control and Alt) as the key of one entry of the hub's
// keyboard_shortcuts and shows it; editing ends with the first release of a
// key or of a modifier. Tab, Backtab, Return and Escape are recorded like any
// other key. GUI thread only.
#include <QtCore/QString>
#include <QtWidgets/QWidget>

class QKeyEvent;

namespace dj {

class KeyboardShortcutWidget : public QWidget {
    Q_OBJECT
public:
    KeyboardShortcutWidget(int row, QWidget* parent = nullptr);

    // "Press key" until a key is recorded, then the key in native text.
    const QString& text() const { return _text; }
    int row() const { return _row; }

signals:
    void editingFinished();

protected:
    // Takes Tab and Backtab before the focus moves on.
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // Stores the event's key with its modifiers into the entry.
    void record(const QKeyEvent* event);

    QString _text;
    int _row;
};

}  // namespace dj
