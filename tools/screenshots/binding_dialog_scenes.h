#pragma once
// The binding dialogs of the controller editor as screenshot scenes: the
// binding value dialog ("value-edit"), the MIDI control dialog
// ("midi-control"), the HID control dialog ("hid-control"), each opened on a
// sample binding or control, and the MIDI monitor ("midi-monitor") with a few
// received messages.
#include <QtCore/QString>

#include <memory>

class QDialog;
class QWidget;

namespace screenshots {

// True for the scene names above.
bool isBindingDialogScene(const QString& scene);

// The scene's dialog (not shown yet), or null for another name.
std::unique_ptr<QDialog> bindingDialog(const QString& scene, QWidget* parent);

}  // namespace screenshots
