#pragma once
// The canvas of the crossfader curves: a dark shaded background under two
// HoverPoints editors, the deck A curve (red line, round points) and the deck
// B curve (blue line, square points).
#include <QtGui/QGradient>
#include <QtGui/QImage>
#include <QtGui/QPolygonF>
#include <QtWidgets/QWidget>

class HoverPoints;

class MixerWidget : public QWidget {
    Q_OBJECT
public:
    explicit MixerWidget(QWidget* parent = nullptr);

    QSize sizeHint() const override { return QSize(250, 100); }

    HoverPoints* deckAEditor() const { return m_hoverPointsA; }
    HoverPoints* deckBEditor() const { return m_hoverPointsB; }

    QPolygonF points() const;
    // The shade image's colour under the deck A curve at x; 0 when the curve
    // has no segment there.
    uint colorAt(int x);
    void generateShade();
    void setGradientStops(const QGradientStops& stops);

    // How often the shade image was built (tests).
    int shadeBuilds() const { return m_shadeBuilds; }

signals:
    void colorsChanged();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    HoverPoints* makeEditor(int shape, const QPolygonF& points);

    QImage m_shade;
    HoverPoints* m_hoverPointsA = nullptr;
    HoverPoints* m_hoverPointsB = nullptr;
    QLinearGradient m_colorGradient;
    int m_shadeBuilds = 0;
};
