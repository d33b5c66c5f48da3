#pragma once
// The settings pane of an automatic gain control filter: the container of
// the agc_settings_pane form, which keeps the form record for its life. It
// is filled from its master filter and drives the master and its per-deck
// copies. Its rows are numbered 1, 2, 3, 5 and 6 and drive the filter's
// parameters 1 to 5 in that order.
#include <QtWidgets/QWidget>

#include <memory>

class Ui_agc_settings_pane;

namespace dj::audio {

class FxFilterAGC;

class AgcPane : public QWidget {
    Q_OBJECT
public:
    // The pane of `filter` as a child of `parent`: the form with the editor's
    // look, the reset button hidden, the widgets filled from the filter.
    AgcPane(FxFilterAGC& filter, QWidget* parent);
    ~AgcPane() override;

    Ui_agc_settings_pane& form() const { return *ui; }

    // Shows the filter's state; signals nothing.
    void refresh(FxFilterAGC& filter);
    // The master's slots, directly, each slider followed by its value label.
    void connectMaster(FxFilterAGC& master);
    // A copy's slots, in the copy's thread, filter-side work only.
    void connectCopy(FxFilterAGC& copy);

private:
    void connectFilter(FxFilterAGC& filter, Qt::ConnectionType type);

    std::unique_ptr<Ui_agc_settings_pane> ui;
};

} // namespace dj::audio
