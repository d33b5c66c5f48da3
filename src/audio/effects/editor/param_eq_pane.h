#pragma once
// The settings pane of a parametric EQ filter: the container of the
// parameq_settings_pane form, which keeps the form record for its life. It
// is filled from its master filter, draws the master's response curve on
// its graph and drives the master and its per-deck copies.
#include <QtGui/QPainterPath>
#include <QtWidgets/QWidget>

#include <memory>

class Ui_parameq_settings_pane;

namespace dj::audio {

class FxFilterPramEQ;

class ParamEqPane : public QWidget {
    Q_OBJECT
public:
    // The pane of `filter` as a child of `parent`: the form with the editor's
    // look, the reset button hidden, the widgets filled from the filter and
    // its curve drawn.
    ParamEqPane(FxFilterPramEQ& filter, QWidget* parent);
    ~ParamEqPane() override;

    Ui_parameq_settings_pane& form() const { return *ui; }

    // Shows the filter's state (enabled, type, noise box, rows); signals
    // nothing. Q and gain rows are live only for types whose item text
    // lists them; otherwise their labels read "N/A".
    void refresh(FxFilterPramEQ& filter);
    // Hands the master's response curve to the graph (GUI thread only).
    void redrawCurve(FxFilterPramEQ& filter);
    // The master's slots, directly, each slider followed by its value label.
    void connectMaster(FxFilterPramEQ& master);
    // A copy's slots, in the copy's thread, filter-side work only.
    void connectCopy(FxFilterPramEQ& copy);

    // The response of `filter` at 1, 11, 21 ... Hz below half its sample
    // rate, as (Hz, -dB); empty at 2 Hz or less.
    static QPainterPath responseCurve(FxFilterPramEQ& filter);

private:
    void connectFilter(FxFilterPramEQ& filter, Qt::ConnectionType type);
    // Whether the current type's item text lists `parameter` ("Q", "Gain").
    bool typeUses(const QString& parameter) const;

    std::unique_ptr<Ui_parameq_settings_pane> ui;
};

} // namespace dj::audio
