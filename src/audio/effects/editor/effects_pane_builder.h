#pragma once
// The effects editor's pane builder: makes, fills, connects and destroys the
// settings panes of every filter type: the bit crusher, the parametric EQ,
// the reverb, the AGC, the dynamics, the delay, the chorus/flanger, the
// phaser and the resonant low-pass.
#include "audio/effects/fx_pane_builder.h"

namespace dj::audio {

class EffectsPaneBuilder : public FxPaneBuilder {
public:
    QWidget* buildPane(FxFilterBase& filter, QWidget* parent) override;
    void refreshPane(FxFilterBase& filter, QWidget* pane) override;
    void redrawCurve(FxFilterBase& filter, QWidget* pane) override;
    void connectPane(FxFilterBase& filter, QWidget* pane) override;
    void releasePane(QWidget* pane) override;

    // Installs the process's one builder (once; later calls do nothing more).
    static void install();
};

} // namespace dj::audio
