#pragma once
// One key combination of the user's keyboard bindings on the main window:
// every binding of that key, in the order of the hub's list, and whether the
// key is held (from the shortcut's activation until the window sees a
// matching release). The main window builds one per distinct key, with
// itself as parent, and sends the bindings' actions (GUIView).
#include "settings/types/keyboard_shorcut.h"

#include <QtCore/QList>
#include <QtGui/QShortcut>

namespace dj::view {

class SkinShortcut : public QShortcut {
    Q_OBJECT
public:
    // Active while `window` is the active window; auto-repeat off, so that
    // holding the key activates it once.
    SkinShortcut(const QKeySequence& key, QObject* window);
    ~SkinShortcut() override;

    bool pressed = false;
    QList<KeyboardShorcut> entries;
};

}  // namespace dj::view
