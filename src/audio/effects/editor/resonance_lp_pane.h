#pragma once
// The settings pane of a resonant low-pass filter: the container of the
// resonancelp_settings_pane form, which keeps the form record for its life.
// It is filled from its master filter and drives the master and its per-deck
// copies; the modulation frequency's row switches between hertz and the
// tempo divisions with "Use BPM".
#include "audio/effects/editor/pane_rows.h"

#include <QtWidgets/QWidget>

#include <array>
#include <memory>

class Ui_resonancelp_settings_pane;

namespace dj::audio {

class FxFilterResonanceLp;

// The form's four parameter rows, first to last.
std::array<PaneRow, 4> lowPassRowsOf(Ui_resonancelp_settings_pane& ui);

class ResonanceLpPane : public QWidget {
    Q_OBJECT
public:
    // The pane of `filter` as a child of `parent`: the form with the editor's
    // look, the reset button hidden, the widgets filled from the filter.
    ResonanceLpPane(FxFilterResonanceLp& filter, QWidget* parent);
    ~ResonanceLpPane() override;

    Ui_resonancelp_settings_pane& form() const { return *ui; }

    // Shows the filter's state; signals nothing.
    void refresh(FxFilterResonanceLp& filter);
    // The master's slots, directly, each slider followed by its value label.
    void connectMaster(FxFilterResonanceLp& master);
    // A copy's slots, in the copy's thread, filter-side work only.
    void connectCopy(FxFilterResonanceLp& copy);

private:
    std::unique_ptr<Ui_resonancelp_settings_pane> ui;
};

} // namespace dj::audio
