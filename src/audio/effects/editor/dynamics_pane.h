#pragma once
// The settings pane of a dynamics filter (compressor, limiter, expander,
// noise gate): the container of the dynamics_settings_pane form, which keeps
// the form record for its life. It is filled from its master filter and
// drives the master and its per-deck copies. Its ID combos start at "NA"
// (the mappings stay in the filter), and the ratio row follows a mode
// chosen in the pane: "N/A" and disabled for the limiter and the noise
// gate, its range and value for the compressor and the expander.
#include <QtWidgets/QWidget>

#include <memory>

class Ui_dynamics_settings_pane;

namespace dj::audio {

class FxFilterDynamics;

class DynamicsPane : public QWidget {
    Q_OBJECT
public:
    // The pane of `filter` as a child of `parent`: the form with the editor's
    // look, the reset button hidden, the widgets filled from the filter.
    DynamicsPane(FxFilterDynamics& filter, QWidget* parent);
    ~DynamicsPane() override;

    Ui_dynamics_settings_pane& form() const { return *ui; }

    // Shows the filter's values, mode and channel link, the ratio row
    // enabled; signals nothing.
    void refresh(FxFilterDynamics& filter);
    // The master's slots, directly, each slider followed by its value label
    // and the mode by the ratio row.
    void connectMaster(FxFilterDynamics& master);
    // A copy's slots, in the copy's thread, filter-side work only.
    void connectCopy(FxFilterDynamics& copy);

private:
    void connectFilter(FxFilterDynamics& filter, Qt::ConnectionType type);
    void showRatioForMode(FxFilterDynamics& filter, int mode);

    std::unique_ptr<Ui_dynamics_settings_pane> ui;
};

} // namespace dj::audio
