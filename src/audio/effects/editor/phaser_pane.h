#pragma once
// The settings pane of a phaser filter: the container of the
// phaser_settings_pane form, which keeps the form record for its life. It is
// filled from its master filter and drives the master and its per-deck
// copies; the modulation frequency's row switches between hertz and the
// tempo divisions with "Use BPM", and the stages row counts in whole numbers.
#include <QtWidgets/QWidget>

#include <memory>

class Ui_phaser_settings_pane;

namespace dj::audio {

class FxFilterPhaser;

class PhaserPane : public QWidget {
    Q_OBJECT
public:
    // The pane of `filter` as a child of `parent`: the form with the editor's
    // look, the reset button hidden, the widgets filled from the filter.
    PhaserPane(FxFilterPhaser& filter, QWidget* parent);
    ~PhaserPane() override;

    Ui_phaser_settings_pane& form() const { return *ui; }

    // Shows the filter's state, the stages row as a whole number; signals
    // nothing.
    void refresh(FxFilterPhaser& filter);
    // The master's slots, directly, each slider followed by its value label.
    void connectMaster(FxFilterPhaser& master);
    // A copy's slots, in the copy's thread, filter-side work only.
    void connectCopy(FxFilterPhaser& copy);

private:
    std::unique_ptr<Ui_phaser_settings_pane> ui;
};

} // namespace dj::audio
