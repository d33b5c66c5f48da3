#include "ui/elements/beat_strip.h"

#include "app/base/app_settings.h"
#include "ui/elements/picture_cache.h"

#include <QtCore/QPoint>
#include <QtCore/QStringList>
#include <QtGui/QPainter>

namespace dj::view::rhythm {

namespace {

// Seconds per waveform entry, held in single precision as the view's zoom
// arithmetic is.
constexpr float kStripEntrySeconds = 0.01f;
constexpr int kMarkerHalf = 3;  // half width and height of a marker, pixels

}  // namespace

cbg::cbg(QWidget* parent, const QString& descriptor) : QWidget(parent)
{
    m_background = QColor::fromString(QStringLiteral("#000000"));
    const QStringList fields = descriptor.split(QLatin1Char(';'));
    const QString name = fields.value(0);
    m_tintIndex = fields.value(1).toInt();
    m_row = fields.value(2).toInt() != 0;
    m_markerColour = QColor::fromString(fields.value(3));
    const QImage mask = loadPicture(skinPicturePath(name, QStringLiteral("_mask.png")));
    if (!mask.isNull())
        m_markerMask = QBitmap::fromImage(mask.createAlphaMask());
    m_markerPicture = loadPicture(skinPicturePath(name, QStringLiteral(".png")));
    m_primary = true;
    m_firstBar = -1;
    m_beatsPerBar = -1;
    connect(&global_settings, &app_settings::settings_changed, this, &cbg::app_settings_changed);
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_highlight = false;
    app_settings_changed(SETTINGS_skin);
}

cbg::~cbg() = default;

void cbg::draw_beats(AUDIOBPMResults& results, double position, double zoom, bool primary, bool highlight)
{
    m_primary = primary;
    m_highlight = highlight;
    const double w = width();
    m_columns.clear();
    m_firstBar = -1;
    m_beatsPerBar = results.timeSignature;
    const double k = double(kStripEntrySeconds);
    const double origin = double(float(position / (k * zoom) - 0.5 * w));
    for (int i = 0; i < results.beats.size(); ++i) {
        const double x = double(float(results.beats[i].time / k / zoom - origin));
        if (x >= w)
            break;
        if (!(x >= 0.0))  // before the strip (or not a number)
            continue;
        if (m_firstBar == -1 && m_beatsPerBar != 0 && i % m_beatsPerBar == results.firstDownbeat)
            m_firstBar = int(m_columns.size());
        m_columns.push_back(x);
    }
    update();
}

void cbg::app_settings_changed(SettingsCategory_enum cat) { Q_UNUSED(cat); }

void cbg::paintEvent(QPaintEvent* event)
{
    Q_UNUSED(event);
    QPainter painter(this);
    painter.fillRect(rect(), m_highlight ? highlightColour() : m_background);
    if (!m_columns.empty())
        drawTriangles(painter);
}

void cbg::drawTriangles(QPainter& painter) const
{
    painter.setPen(m_markerColour);
    painter.setBrush(m_markerColour);
    for (const double column : m_columns) {
        const int x = int(column);
        const QPoint down[3] = {{x - kMarkerHalf, 0}, {x + kMarkerHalf, 0}, {x, kMarkerHalf}};
        const QPoint up[3] = {{x, 0}, {x - kMarkerHalf, kMarkerHalf}, {x + kMarkerHalf, kMarkerHalf}};
        painter.drawPolygon(m_row ? up : down, 3, Qt::WindingFill);
    }
}

}  // namespace dj::view::rhythm
