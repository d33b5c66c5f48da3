#pragma once
// The response graph of the parametric EQ pane: a red curve of gain over
// frequency (points in Hz and inverted dB, so that boosts point upwards), a
// black 0 dB line, blue marks at plus and minus the curve's largest magnitude
// over its first 1000 Hz, a green line at the centre frequency and a one-line
// legend. The filter hands over finished curves; the widget computes nothing
// about filters.
#include <QtGui/QBrush>
#include <QtGui/QPainterPath>
#include <QtWidgets/QWidget>

namespace dj::audio {

class EqualizerGraphWidget : public QWidget {
public:
    explicit EqualizerGraphWidget(QWidget* parent);

    // Keeps a copy of `curve` and the centre frequency (0 or less: no green
    // line) and schedules one repaint; several calls in one event-loop turn
    // cost one paint.
    void drawGraph(const QPainterPath& curve, float centreFrequency);

    const QPainterPath& curve() const { return _curve; }
    float centreFrequency() const { return _centreFrequency; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QBrush _curveBrush;
    QPainterPath _curve;
    float _centreFrequency;
};

} // namespace dj::audio
