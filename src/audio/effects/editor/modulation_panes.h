#pragma once
// The pane builder's part for the filters with an oscillator and a tempo row
// (the delay, the chorus/flanger, the phaser and the resonant low-pass):
// each call handles a filter of those types and its pane and says whether it
// did.
class QWidget;

namespace dj::audio {

class FxFilterBase;

// The new pane of master `filter`, filled and not yet connected; null for
// another filter type.
QWidget* buildModulationPane(FxFilterBase& filter, QWidget* parent);
// Shows the filter's state on its pane without signalling.
bool refreshModulationPane(FxFilterBase& filter, QWidget* pane);
// Connects the pane to the filter: a master directly with the pane's label
// work, a copy in its own thread.
bool connectModulationPane(FxFilterBase& filter, QWidget* pane);

} // namespace dj::audio
