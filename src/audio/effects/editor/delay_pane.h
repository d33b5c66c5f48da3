#pragma once
// The settings pane of a delay filter: the container of the
// delay_settings_pane form, which keeps the form record for its life. It is
// filled from its master filter and drives the master and its per-deck
// copies; the mean delay's row switches between seconds and the tempo
// divisions with "Use BPM".
#include <QtWidgets/QWidget>

#include <memory>

class Ui_delay_settings_pane;

namespace dj::audio {

class FxFilterDelay;

class DelayPane : public QWidget {
    Q_OBJECT
public:
    // The pane of `filter` as a child of `parent`: the form with the editor's
    // look, the reset button hidden, the widgets filled from the filter.
    DelayPane(FxFilterDelay& filter, QWidget* parent);
    ~DelayPane() override;

    Ui_delay_settings_pane& form() const { return *ui; }

    // Shows the filter's state; signals nothing.
    void refresh(FxFilterDelay& filter);
    // The master's slots, directly, each slider followed by its value label.
    void connectMaster(FxFilterDelay& master);
    // A copy's slots, in the copy's thread, filter-side work only.
    void connectCopy(FxFilterDelay& copy);

private:
    std::unique_ptr<Ui_delay_settings_pane> ui;
};

} // namespace dj::audio
