#pragma once
// The settings pane of a bit crusher filter: the container of the
// bitcrush_settings_pane form, which keeps the form record for its life. It
// is filled from its master filter and drives the master and its per-deck
// copies.
#include <QtWidgets/QWidget>

#include <memory>

class Ui_bitcrush_settings_pane;

namespace dj::audio {

class FxFilterBitCrush;

class BitCrushPane : public QWidget {
    Q_OBJECT
public:
    // The pane of `filter` as a child of `parent`: the form with the editor's
    // look, the reset button hidden, the widgets filled from the filter.
    BitCrushPane(FxFilterBitCrush& filter, QWidget* parent);
    ~BitCrushPane() override;

    Ui_bitcrush_settings_pane& form() const { return *ui; }

    // Shows the filter's state; signals nothing.
    void refresh(FxFilterBitCrush& filter);
    // The master's slots, directly, each followed by its value label.
    void connectMaster(FxFilterBitCrush& master);
    // A copy's slots, in the copy's thread, filter-side work only.
    void connectCopy(FxFilterBitCrush& copy);

private:
    void connectFilter(FxFilterBitCrush& filter, Qt::ConnectionType type);

    std::unique_ptr<Ui_bitcrush_settings_pane> ui;
};

} // namespace dj::audio
