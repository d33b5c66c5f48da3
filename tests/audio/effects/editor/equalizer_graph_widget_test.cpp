// The response graph rendered into images of a fixed size: where the curve,
// the 0 dB line, the blue marks, the green centre line and the legend land,
// and how often handing over curves repaints.
#include "audio/effects/editor/equalizer_graph_widget.h"

#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

namespace equalizer_graph_test {

using dj::audio::EqualizerGraphWidget;

constexpr int kWidth = 400;
constexpr int kHeight = 200;
constexpr int kLegendRows = 16;  // the legend's band, from the top edge
constexpr int kLastHz = 20001;
constexpr int kPeakHz = 5001;

bool reddish(QRgb p) { return qRed(p) > qGreen(p) + 60 && qRed(p) > qBlue(p) + 60; }
bool bluish(QRgb p) { return qBlue(p) > qRed(p) + 60 && qBlue(p) > qGreen(p) + 60; }
bool greenish(QRgb p) { return qGreen(p) > qRed(p) + 60 && qGreen(p) > qBlue(p) + 60; }
bool dark(QRgb p) { return qGray(p) < 96; }

// The curve as the filters build it: 1, 11, 21 ... Hz, inverted dB.
QPainterPath curveOf(const std::function<double(int)>& gainDb, int lastHz = kLastHz)
{
    QPainterPath path;
    path.moveTo(1, -gainDb(1));
    for (int f = 11; f <= lastHz; f += 10)
        path.lineTo(f, -gainDb(f));
    return path;
}

// A bell of `peakDb` at kPeakHz.
QPainterPath bump(double peakDb)
{
    return curveOf([peakDb](int f) {
        const double x = (f - kPeakHz) / 800.0;
        return peakDb * std::exp(-x * x);
    });
}

QImage render(const QPainterPath& curve, float centre, QSize size = {kWidth, kHeight})
{
    EqualizerGraphWidget graph(nullptr);
    graph.resize(size);
    graph.drawGraph(curve, centre);
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::gray);
    graph.render(&image);
    return image;
}

int count(const QImage& image, bool (*kind)(QRgb), QRect area = {})
{
    if (area.isNull())
        area = image.rect();
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            n += kind(image.pixel(x, y)) ? 1 : 0;
    return n;
}

// The first row from the top that holds a pixel of `kind`, -1 for none.
int topRow(const QImage& image, bool (*kind)(QRgb))
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (kind(image.pixel(x, y)))
                return y;
    return -1;
}

// The legend alone, as the graph writes it: black, at x 30 on base line 10.
QImage legendAlone(const QString& text, QSize size = {kWidth, kHeight})
{
    EqualizerGraphWidget graph(nullptr);
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setFont(graph.font());
    painter.setPen(Qt::black);
    painter.drawText(30, 10, text);
    return image;
}

QImage band(const QImage& image, int width = kWidth) { return image.copy(0, 0, width, kLegendRows); }

class EqualizerGraph : public ::testing::Test {
protected:
    void SetUp() override { QApplication::setStyle(QStringLiteral("Fusion")); }
};

struct CurveCase {
    const char* name;
    double peakDb;
    float centre;
    double topRowShare;  // where the curve's top sits, as a share of the height
    bool marks;          // blue marks and legend
    bool greenLine;
};

TEST_F(EqualizerGraph, CurvesLandWhereTheirSpanPutsThem)
{
    const CurveCase cases[] = {
        {"flat", 0.0, 5001.f, 0.5, false, false},
        {"6 dB", 6.0, 5001.f, 0.5 * (1.0 - 6.0 / 24.0), true, true},
        {"20 dB keeps the 24 dB span", 20.0, 5001.f, 0.5 * (1.0 - 20.0 / 24.0), true, true},
        {"30 dB widens the span to 36 dB", 30.0, 5001.f, 0.5 * (1.0 - 30.0 / 36.0), true, true},
        {"centre 0", 6.0, 0.f, 0.5 * (1.0 - 6.0 / 24.0), true, false},
        {"centre below 0", 6.0, -50.f, 0.5 * (1.0 - 6.0 / 24.0), true, false},
    };
    for (const CurveCase& c : cases) {
        SCOPED_TRACE(c.name);
        const QImage image = render(bump(c.peakDb), c.centre);
        EXPECT_EQ(image.pixel(kWidth - 1, kHeight - 1), QColor(Qt::white).rgb());
        const int top = topRow(image, reddish);
        EXPECT_NEAR(top, c.topRowShare * kHeight, 1.5);
        // The curve's far ends lie on 0 dB: red across the middle.
        EXPECT_TRUE(reddish(image.pixel(kWidth - 3, kHeight / 2)) || reddish(image.pixel(kWidth - 3, kHeight / 2 - 1)));
        EXPECT_GT(top, 1);  // never on the top edge
        EXPECT_EQ(count(image, bluish) > 0, c.marks);
        EXPECT_EQ(count(image, greenish) > 0, c.greenLine);
        EXPECT_EQ(count(band(image), dark) > 0, c.marks);
        // The marks cover the first 1000 Hz of the 20000 Hz axis only.
        EXPECT_EQ(count(image, bluish, QRect(kWidth / 10, 0, kWidth - kWidth / 10, kHeight)), 0);
        if (c.greenLine) {
            const int column = int((c.centre - 1) / (kLastHz - 1) * kWidth);
            EXPECT_EQ(count(image, greenish), count(image, greenish, QRect(column - 2, 0, 5, kHeight)));
        }
    }
}

TEST_F(EqualizerGraph, FlatCurveLiesOnTheBlackZeroLineAcrossTheMiddle)
{
    const QImage image = render(curveOf([](int) { return 0.0; }), 1000.f);
    const int middle = kHeight / 2;
    int redColumns = 0;
    for (int x = 0; x < kWidth; ++x)
        redColumns += reddish(image.pixel(x, middle)) || reddish(image.pixel(x, middle - 1)) ? 1 : 0;
    EXPECT_GE(redColumns, kWidth - 2);
    // Nothing else but white away from the line.
    EXPECT_EQ(count(image, dark, QRect(0, 0, kWidth, middle - 2)), 0);
    EXPECT_EQ(count(image, dark, QRect(0, middle + 2, kWidth, kHeight - middle - 2)), 0);
}

TEST_F(EqualizerGraph, LegendNamesTheLargestMagnitudeAndKeepsItsPixelPlace)
{
    const QString six = QStringLiteral("green line represents Fc blue lines mean +/-6.00 dB");
    const QImage small = render(bump(6.0), 5001.f);
    EXPECT_EQ(band(small), band(legendAlone(six)));
    EXPECT_NE(band(small), band(legendAlone(QStringLiteral("green line represents Fc blue lines mean +/-5.00 dB"))));
    const QImage large = render(bump(6.0), 5001.f, {2 * kWidth, 3 * kHeight});
    EXPECT_EQ(band(large), band(legendAlone(six, {2 * kWidth, 3 * kHeight})));
    // A dip counts as much as a bump.
    EXPECT_EQ(band(render(bump(-12.5), 5001.f)),
              band(legendAlone(QStringLiteral("green line represents Fc blue lines mean +/-12.50 dB"))));
}

TEST_F(EqualizerGraph, CurvesWithoutWidthOrMappableValuesLeaveTheWidgetWhite)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    QPainterPath onePoint;
    onePoint.moveTo(1000, -6);
    QPainterPath narrow;  // half a hertz wide: no whole hertz to map
    narrow.moveTo(0.2, 0);
    narrow.lineTo(0.7, -6);
    QPainterPath hole;
    hole.moveTo(1, 0);
    hole.lineTo(11, inf);
    hole.lineTo(21, 0);
    QPainterPath unknown;
    unknown.moveTo(1, 0);
    unknown.lineTo(11, nan);
    QPainterPath huge;
    huge.moveTo(1, 0);
    huge.lineTo(11, -1e30);
    const std::pair<const char*, QPainterPath> cases[] = {
        {"empty", QPainterPath()}, {"one point", onePoint}, {"narrow", narrow}, {"huge", huge}};
    QImage white(kWidth, kHeight, QImage::Format_RGB32);
    white.fill(Qt::white);
    for (const auto& [name, curve] : cases) {
        SCOPED_TRACE(name);
        EXPECT_EQ(render(curve, 1000.f), white);
    }
    // Points without a finite value never enter a curve: the rest is drawn.
    for (const QPainterPath& curve : {hole, unknown}) {
        EXPECT_EQ(curve.elementCount(), curve == hole ? 2 : 1);
        EXPECT_NO_FATAL_FAILURE(render(curve, 1000.f));
    }
    EXPECT_GT(count(render(hole, 1000.f), reddish), 0);
}

TEST_F(EqualizerGraph, CurvesHandedOverInOneTurnCostOnePaint)
{
    struct PaintCounter : QObject {
        bool eventFilter(QObject*, QEvent* event) override
        {
            paints += event->type() == QEvent::Paint ? 1 : 0;
            return false;
        }
        int paints = 0;
    } counter;
    EqualizerGraphWidget graph(nullptr);
    graph.resize(kWidth, kHeight);
    graph.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&graph));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !graph.visibleRegion().isEmpty(); }, 120000));
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    graph.installEventFilter(&counter);
    graph.drawGraph(bump(6.0), 5001.f);
    EXPECT_EQ(counter.paints, 0);  // scheduled, not painted
    graph.drawGraph(bump(12.0), 2001.f);
    ASSERT_TRUE(QTest::qWaitFor([&] { return counter.paints > 0; }, 120000));
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(counter.paints, 1);
    EXPECT_EQ(graph.curve(), bump(12.0));
    EXPECT_FLOAT_EQ(graph.centreFrequency(), 2001.f);
}

} // namespace equalizer_graph_test
