#include "controllers/editor/midi_combo_box.h"

#include <QtGui/QWheelEvent>

namespace dj {

MidiComboBox::MidiComboBox(QWidget* parent) : QComboBox(parent) {}

// Ignored: the event goes on to the parents, up to the table's viewport.
void MidiComboBox::wheelEvent(QWheelEvent* event) { event->ignore(); }

}  // namespace dj

#include "moc_midi_combo_box.cpp"
