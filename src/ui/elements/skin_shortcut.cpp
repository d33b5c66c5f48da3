/*
 * Builds the window-scoped shortcut for one key, with no slots connected and auto-repeat switched
 * off.
 */
#include "ui/elements/skin_shortcut.h"

namespace dj::view {

SkinShortcut::SkinShortcut(const QKeySequence& key, QObject* window)
    : QShortcut(key, window, nullptr, nullptr, Qt::WindowShortcut)
{
    setAutoRepeat(false);
}

SkinShortcut::~SkinShortcut() = default;

}  // namespace dj::view

#include "moc_skin_shortcut.cpp"
