// The rhythm view built from a rhythm element of the skin model: its
// pictures cut from the skin's texture, its own beat strips, and the
// rescaling by the skin's zoom.
#include "ui/elements/rhythm_view.h"

#include "app/base/app_settings.h"
#include "skinxml/elements/rhythm.h"
#include "ui/elements/texture_cut.h"

#include <QtGui/QPainter>

namespace dj::view {

namespace {

bool rhythmPointPresent(QPoint at) { return at.x() >= 0 && at.y() >= 0; }

QImage cutPresent(QImage* skin, QPoint at, QSize size)
{
    return rhythmPointPresent(at) ? cutFromTexture(skin, at, size) : QImage();
}

// `source` drawn stretched over a pixmap of `size`; null above the bounds.
QPixmap stretchedPixmap(const QPixmap& source, QSize size)
{
    if (source.isNull() || !pictureSizeAllowed(size))
        return {};
    QPixmap scaled(size);
    scaled.fill(Qt::transparent);
    QPainter painter(&scaled);
    painter.drawPixmap(scaled.rect(), source);
    return scaled;
}

}  // namespace

rhythm_view::rhythm_view(QWidget* parent, const dj::model::rhythm* model, QImage* skin) : QWidget(parent)
{
    ++s_liveViews;
    m_modelBuilt = true;
    m_background = QColor::fromString(QStringLiteral("#000000"));
    setAcceptDrops(true);
    const QSize size = boundedSize(model->size()).expandedTo(QSize(0, 0));
    // Kept relative to the parent: the rescale places the view in its parent, where skin coordinates would shift it.
    m_skinGeometry = QRect(positionInParent(parent, model->position()), size);
    setGeometry(m_skinGeometry);
    const QPoint background = rhythmPointPresent(model->normal()) ? model->normal() : model->position();
    m_sourceBackground = QPixmap::fromImage(cutFromTexture(skin, background, size));
    m_scaledBackground = m_sourceBackground;
    m_channel = model->channel();
    m_paintingType = model->type();
    for (int deck = 0; deck < 2; ++deck) {
        m_sources[ActiveSet][deck] = cutPresent(skin, model->graph_pos(deck), size);
        m_sources[InactiveSet][deck] = cutPresent(skin, model->graph_unselected_pos(deck), size);
        m_sources[OverlapSet][deck] = cutPresent(skin, model->graph_all_pos(deck), size);
        m_setColours[ActiveSet][deck] = model->graph_color(deck);
        m_setColours[InactiveSet][deck] = model->graph_unselected_color(deck);
        m_setColours[OverlapSet][deck] = model->graph_all_color(deck);
        m_ratio[deck] = 1.0;
        const dj::model::rhythm_cbg& strip = model->cbg(deck);
        if (strip.size.width() >= 1 && strip.size.height() >= 1)
            m_ownBeatStrips[deck] = new rhythm::cbg(parent, model, skin, deck);
        m_cuePicture[deck] = cutPresent(skin, model->cue_graph_pos(deck), model->cue_size(deck));
        m_labelFont[deck] = model->cue_font(deck);
        m_labelColour[deck] = model->cue_font_color(deck);
        if (rhythmPointPresent(model->deck_mask(deck)))
            m_maskBitmap[deck] = bitmapFromTexture(skin, model->deck_mask(deck), size);
        m_stopped[deck] = false;
    }
    m_indicatorSource = cutPresent(skin, model->pos_indicator(), model->pos_indicator_size());
    m_indicator = m_indicatorSource;
    setObjectName(QStringLiteral("rhythm_view"));
    setUpCommon();
}

void rhythm_view::resize_received(float zoom_x, float zoom_y)
{
    if (!m_modelBuilt)
        return;
    const QRect geometry = zoomedGeometry(m_skinGeometry, zoom_x, zoom_y);
    setGeometry(geometry);
    if (!m_sourceBackground.isNull())
        m_scaledBackground = stretchedPixmap(m_sourceBackground, geometry.size());
    for (const QPointer<rhythm::cbg>& strip : m_ownBeatStrips) {
        if (strip)
            strip->resize_received(zoom_x, zoom_y);
    }
    app_settings_changed(SETTINGS_skin);
    // A size of 0 (or less) keeps the work image, indicator and gloss.
    if (geometry.width() <= 0 || geometry.height() <= 0)
        return;
    m_workImage = boundedWorkImage(geometry.size());
    const int indicatorHeight = zoomedCoordinate(m_indicatorSource.height(), zoom_y);
    const QSize indicator(m_indicatorSource.width(), indicatorHeight);
    m_indicator = pictureSizeAllowed(indicator)
                      ? m_indicatorSource.scaled(indicator)
                      : QImage();
    m_scaledGlossMask = QImage();
    scaleGlossMask();
}

}  // namespace dj::view
