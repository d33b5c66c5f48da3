#pragma once
// The settings pane of a chorus/flanger filter: the container of the
// chorusflanger_settings_pane form, which keeps the form record for its
// life. It is filled from its master filter and drives the master and its
// per-deck copies; the modulation frequency's row switches between hertz and
// the tempo divisions with "Use BPM", and a preset picked in "Load preset"
// reaches the master and every copy, after which the pane shows the master.
#include <QtWidgets/QWidget>

#include <memory>

class Ui_chorusflanger_settings_pane;

namespace dj::audio {

class FxFilterChorusFlanger;

class ChorusFlangerPane : public QWidget {
    Q_OBJECT
public:
    // The pane of `filter` as a child of `parent`: the form with the editor's
    // look, the reset button hidden, the widgets filled from the filter (the
    // preset combo keeps its first entry).
    ChorusFlangerPane(FxFilterChorusFlanger& filter, QWidget* parent);
    ~ChorusFlangerPane() override;

    Ui_chorusflanger_settings_pane& form() const { return *ui; }

    // Shows the filter's state, the preset combo aside; signals nothing.
    void refresh(FxFilterChorusFlanger& filter);
    // The master's slots, directly, each slider followed by its value label.
    void connectMaster(FxFilterChorusFlanger& master);
    // A copy's slots, in the copy's thread, filter-side work only.
    void connectCopy(FxFilterChorusFlanger& copy);

private:
    void connectPreset(FxFilterChorusFlanger& filter, Qt::ConnectionType type);

    std::unique_ptr<Ui_chorusflanger_settings_pane> ui;
};

} // namespace dj::audio
