/*
 * Builds and paints the beat strip widget. Both constructors load or cut the strip's pictures,
 * then rely on app_settings_changed, which rebuilds tinted copies of the background and overlays
 * whenever skin settings change. draw_beats turns beat times into pixel columns, records which
 * column starts a bar and schedules a repaint. paintEvent draws the background or the highlight
 * fill, then marks each column in one of three styles: pictures when the active overlay copy
 * exists, outlines for a model-built strip, triangles otherwise. resize_received applies a zoomed
 * geometry from the base rectangle and reruns the skin rebuild so the copies match the new size.
 */
#include "ui/elements/beat_strip.h"

#include "app/base/app_settings.h"
#include "skinxml/elements/rhythm.h"
#include "ui/elements/picture_cache.h"
#include "ui/elements/texture_cut.h"

#include <QtCore/QPoint>
#include <QtCore/QStringList>
#include <QtGui/QPainter>
#include <QtGui/QRegion>

namespace dj::view::rhythm {

namespace {

// Seconds per waveform entry, held in single precision as the view's zoom
// arithmetic is.
constexpr float kStripEntrySeconds = 0.01f;
// drawTriangles makes each triangle 6 pixels wide (x - 3 to x + 3) and 3 pixels tall.
constexpr int kMarkerHalf = 3;  // half width and height of a marker, pixels

// A negative coordinate marks a part with no region in the texture, so the cutting lambdas return
// a null picture instead of cutting.
bool stripPointPresent(QPoint at) { return at.x() >= 0 && at.y() >= 0; }

// `picture` drawn stretched over a cleared image of `size` above `under`
// (when not null); null above the picture bounds.
QImage layered(const QImage& under, const QImage& picture, QSize size)
{
    // A null result is not an error: app_settings_changed stores it as an empty copy, and
    // paintEvent then falls back to the plain colour or another marker style.
    if (!pictureSizeAllowed(size))
        return {};
    QImage layer(size, QImage::Format_ARGB32_Premultiplied);
    // Filling with 0 makes the premultiplied layer fully transparent wherever neither picture
    // covers it.
    layer.fill(0);
    QPainter painter(&layer);
    // The tinted mask goes down first so that the picture is painted on top of it.
    if (!under.isNull())
        painter.drawImage(layer.rect(), under);
    painter.drawImage(layer.rect(), picture);
    return layer;
}

}  // namespace

cbg::cbg(QWidget* parent, const QString& descriptor) : QWidget(parent)
{
    m_background = QColor::fromString(QStringLiteral("#000000"));
    // QStringList::value gives an empty string for a missing field, and toInt reads that as 0, so
    // a short descriptor gets tint index 0 and markers pointing down.
    const QStringList fields = descriptor.split(QLatin1Char(';'));
    const QString name = fields.value(0);
    m_tintIndex = fields.value(1).toInt();
    m_row = fields.value(2).toInt() != 0;
    m_markerColour = QColor::fromString(fields.value(3));
    // The mask's alpha channel becomes the marker bitmap; a missing file leaves the mask null.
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
    // This form loads no background, overlays or background mask, so this call leaves all copies
    // untouched.
    app_settings_changed(SETTINGS_skin);
}

cbg::cbg(QWidget* parent, const dj::model::rhythm* model, QImage* skin_image, int index) : QWidget(parent)
{
    // Any index other than 1 selects part 0.
    const dj::model::rhythm_cbg& part = model->cbg(index == 1 ? 1 : 0);
    m_modelBuilt = true;
    m_markerSize = boundedSize(part.deck_mask_size);
    // expandedTo clamps negative dimensions to zero, so a missing size gives an empty widget,
    // which resize_received then ignores.
    const QSize size = boundedSize(part.size).expandedTo(QSize(0, 0));
    // m_base keeps the unzoomed geometry that every later resize_received scales from.
    m_base = QRect(positionInParent(parent, part.pos), size);
    const auto cut = [skin_image](QPoint at, QSize of) {
        return stripPointPresent(at) ? cutFromTexture(skin_image, at, of) : QImage();
    };
    const auto bitmap = [skin_image](QPoint at, QSize of) {
        return stripPointPresent(at) ? bitmapFromTexture(skin_image, at, of) : QBitmap();
    };
    // Without its own region the background is the strip's rectangle of the skin.
    m_backgroundPicture = QPixmap::fromImage(
        cutFromTexture(skin_image, stripPointPresent(part.background_pos) ? part.background_pos : part.pos, size));
    m_overlayA = cut(part.active_graph_pos, size);
    m_overlayB = cut(part.inactive_graph_pos, size);
    m_backgroundMask = bitmap(part.deck_mask_graph_pos, size);
    m_markerMask = bitmap(part.deck_mask, m_markerSize);
    m_markerPicture = cut(part.beat, m_markerSize);
    setGeometry(m_base);
    // The copies start as the untinted pictures; this constructor does not call
    // app_settings_changed, so tinting waits for the first skin change or resize.
    m_backgroundCopy = m_backgroundPicture;
    m_overlayACopy = m_overlayA;
    m_overlayBCopy = m_overlayB;
    m_tintIndex = index;
    setObjectName(QStringLiteral("cbg_view"));
    connect(&global_settings, &app_settings::settings_changed, this, &cbg::app_settings_changed);
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_primary = true;
    m_firstBar = -1;
    m_beatsPerBar = -1;
    m_highlight = false;
}

cbg::~cbg() = default;

void cbg::resize_received(float zoom_x, float zoom_y)
{
    // A strip with zero width or height keeps its geometry and skips the rebuild.
    if (width() <= 0 || height() <= 0)
        return;
    setGeometry(zoomedGeometry(m_base, zoom_x, zoom_y));
    // The rebuild is needed because layered draws at the widget's current size.
    app_settings_changed(SETTINGS_skin);
}

void cbg::draw_beats(AUDIOBPMResults& results, double position, double zoom, bool primary, bool highlight)
{
    m_primary = primary;
    m_highlight = highlight;
    // The play position sits at the middle column. Example: position 2 s, zoom 1, width 200 gives
    // origin 2 / 0.01 - 100 = 100, so a beat at 2.5 s lands at column 250 - 100 = 150.
    const double w = width();
    m_columns.clear();
    m_firstBar = -1;
    m_beatsPerBar = results.timeSignature;
    const double k = double(kStripEntrySeconds);
    const double origin = double(float(position / (k * zoom) - 0.5 * w));
    for (int i = 0; i < results.beats.size(); ++i) {
        const double x = double(float(results.beats[i].time / k / zoom - origin));
        // This break assumes beats are in ascending time order: the first beat at or past the
        // right edge ends the scan.
        if (x >= w)
            break;
        if (!(x >= 0.0))  // before the strip (or not a number)
            continue;
        // m_firstBar is a column index, not a beat index. Example: with 4 beats per bar,
        // firstDownbeat 1 and the first visible beat at index 6, beat 9 (9 % 4 = 1) is column 3. A
        // time signature of 0 leaves it at -1.
        if (m_firstBar == -1 && m_beatsPerBar != 0 && i % m_beatsPerBar == results.firstDownbeat)
            m_firstBar = int(m_columns.size());
        m_columns.push_back(x);
    }
    update();
}

void cbg::app_settings_changed(SettingsCategory_enum cat)
{
    // Only skin changes matter here; every other category leaves the copies as they are.
    if (cat != SETTINGS_skin)
        return;
    // The tint: deck 1's colour for index 0, deck 2's for 1, white otherwise.
    if (!m_backgroundMask.isNull())
        m_tintedBackground = deckTintedMask(m_backgroundMask, size(), m_tintIndex + 1);
    if (!m_backgroundPicture.isNull()) {
        // If layered returns null because the size is rejected, the copy becomes an empty pixmap
        // and paintEvent fills with m_background instead.
        const QImage copy = layered(m_tintedBackground, m_backgroundPicture.toImage(), size());
        m_backgroundCopy = copy.isNull() ? QPixmap() : QPixmap::fromImage(copy);
    }
    if (!m_overlayA.isNull())
        m_overlayACopy = layered(m_tintedBackground, m_overlayA, size());
    if (!m_overlayB.isNull())
        m_overlayBCopy = layered(m_tintedBackground, m_overlayB, size());
}

void cbg::paintEvent(QPaintEvent* event)
{
    Q_UNUSED(event);
    QPainter painter(this);
    // The highlight fill replaces the background picture entirely rather than blending with it.
    if (m_highlight)
        painter.fillRect(rect(), highlightColour());
    else if (!m_backgroundCopy.isNull())
        painter.drawPixmap(rect(), m_backgroundCopy);
    else
        painter.fillRect(rect(), m_background);
    // With no visible beats, only the background is drawn.
    if (m_columns.empty())
        return;
    // The primary deck draws with overlay A; the other deck draws with overlay B.
    const QImage& overlay = m_primary ? m_overlayACopy : m_overlayBCopy;
    if (!overlay.isNull())
        drawPictures(painter, overlay);
    else if (m_modelBuilt)
        drawOutlines(painter);
    else
        drawTriangles(painter);
}

void cbg::drawOutlines(QPainter& painter) const
{
    painter.setBrush(Qt::NoBrush);
    painter.setPen(m_primary ? QColor(Qt::darkGreen) : QColor(Qt::red));
    for (std::size_t i = 0; i < m_columns.size(); ++i) {
        const int x = int(m_columns[i]);
        // A column starts a bar when its index modulo beats per bar equals the first bar's column;
        // the zero check avoids a modulo by zero.
        const bool barStart = m_beatsPerBar != 0 && int(i) % m_beatsPerBar == m_firstBar;
        // Left x, top 0, right x + 3 (x + 7 at a bar start), bottom H - 2.
        painter.drawRect(QRect(x, 0, barStart ? 7 : 3, height() - 2));
    }
}

void cbg::drawPictures(QPainter& painter, const QImage& overlay) const
{
    // For a rejected size, no markers are drawn at all; the background is already painted.
    if (!pictureSizeAllowed(size()))
        return;
    const bool marker = !m_markerPicture.isNull();
    const QBitmap& shape = m_markerMask;
    QRegion markerRegion;
    // Region choice: with a marker picture, use the mask if present, else the picture's alpha;
    // with no picture, use the mask alone; with neither, each column gets a plain band.
    if (marker)
        markerRegion = shape.isNull() ? QRegion(QBitmap::fromImage(m_markerPicture.createAlphaMask())) : QRegion(shape);
    else if (!shape.isNull())
        markerRegion = QRegion(shape);
    QRegion clip;
    for (const double column : m_columns) {
        // Offsets: a picture shape is shifted 2 pixels left with rounding, a bare mask 3 pixels
        // left, and the fallback band is 4 pixels wide starting 2 pixels left of the column.
        if (marker)
            clip += markerRegion.translated(int(column + -2.0 + 0.5), 0);
        else if (!shape.isNull())
            clip += markerRegion.translated(int(column + -3.0), 0);
        else
            clip += QRect(int(column + -2.0), 0, 4, height());
    }
    QImage layer(size(), QImage::Format_ARGB32_Premultiplied);
    layer.fill(0);
    {
        QPainter into(&layer);
        into.setClipRegion(clip);
        // The marker picture or the overlay is stretched over the whole layer, but only the
        // clipped marker areas receive it; the rest stays transparent over the background.
        into.drawImage(layer.rect(), marker ? m_markerPicture : overlay);
    }
    painter.drawImage(QPoint(0, 0), layer);
}

void cbg::drawTriangles(QPainter& painter) const
{
    painter.setPen(m_markerColour);
    painter.setBrush(m_markerColour);
    for (const double column : m_columns) {
        const int x = int(column);
        const QPoint down[3] = {{x - kMarkerHalf, 0}, {x + kMarkerHalf, 0}, {x, kMarkerHalf}};
        const QPoint up[3] = {{x, 0}, {x - kMarkerHalf, kMarkerHalf}, {x + kMarkerHalf, kMarkerHalf}};
        // Down: the base lies along the top edge and the apex is at y = 3. Up: the apex is at the
        // top and the base lies at y = 3.
        painter.drawPolygon(m_row ? up : down, 3, Qt::WindingFill);
    }
}

}  // namespace dj::view::rhythm

#include "moc_beat_strip.cpp"
