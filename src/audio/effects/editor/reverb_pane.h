#pragma once
// The settings pane of a reverb filter: the container of the
// reverb_settings_pane form, which keeps the form record for its life. It is
// filled from its master filter and drives the master and its per-deck
// copies; a chosen room and a hold mode reach each of them through its own
// slot, and only the master refills the pane.
#include <QtWidgets/QWidget>

#include <memory>

class Ui_reverb_settings_pane;

namespace dj::audio {

class FxFilterReverb;

class ReverbPane : public QWidget {
    Q_OBJECT
public:
    // The pane of `filter` as a child of `parent`: the form with the editor's
    // look, the reset button hidden, the widgets filled from the filter. No
    // room is loaded and no hold mode set by building it.
    ReverbPane(FxFilterReverb& filter, QWidget* parent);
    ~ReverbPane() override;

    Ui_reverb_settings_pane& form() const { return *ui; }

    // Shows the filter's state (enabled, the twelve rows, the hold mode);
    // signals nothing. The room list keeps its choice.
    void refresh(FxFilterReverb& filter);
    // The master's slots, directly, each slider followed by its value label.
    void connectMaster(FxFilterReverb& master);
    // A copy's slots, in the copy's thread, filter-side work only.
    void connectCopy(FxFilterReverb& copy);

private:
    void connectFilter(FxFilterReverb& filter, Qt::ConnectionType type);

    std::unique_ptr<Ui_reverb_settings_pane> ui;
};

} // namespace dj::audio
