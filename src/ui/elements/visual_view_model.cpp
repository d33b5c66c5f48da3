// The visual built from a visual of the skin model: its pictures, frames,
// circles and masks cut from the skin's texture, and the scaling that makes
// the copies it draws.
#include "app/base/app_settings.h"
#include "library/db/playlist_database.h"
#include "skinxml/elements/visual.h"
#include "ui/elements/texture_cut.h"
#include "ui/elements/visual_view.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QPainter>

namespace dj::view {

namespace {

// A negative coordinate marks a picture the skin does not have.
bool present(QPoint at) { return at.x() >= 0 && at.y() >= 0; }

}  // namespace

// Order matters: geometry and fields first, then pictures and their premultiplied forms. Settings
// and copies come last, since makeCopies needs both the size and the pictures.
visual_view::visual_view(QWidget* parent, const dj::model::visual* model, QImage* skin) : QWidget(parent)
{
    m_modelBuilt = true;
    m_fillColour = QColor();
    setAttribute(Qt::WA_AcceptTouchEvents);
    const QPoint place = positionInParent(parent, model->position());
    m_referenceX = place.x();
    m_referenceY = place.y();
    m_referenceSize = boundedSize(model->size());
    setGeometry(QRect(place, m_referenceSize));

    const model::visual::settings& fields = model->fields();
    m_channel = fields.channel;
    m_source = fields.source;
    m_factor = fields.factor;
    m_type = fields.type;
    m_orientation = fields.orientation;
    m_direction = fields.direction;
    m_selectedStep = 0;
    m_background = QPixmap::fromImage(cutFromTexture(skin, model->position(), model->size()));
    // These types whose source is not an on/off source get a background or fill from paintEvent
    // over the whole rect, which is what the opaque attribute promises.
    if ((m_type == kOnoff || m_type == kTransparent || m_type == kLinear) && !onOffSource())
        setAttribute(Qt::WA_OpaquePaintEvent);
    if (m_type == kCustom && m_source == kAlbumArt)
        connect(dbase::HPlaylistDatabase::getInstance(), &dbase::HPlaylistDatabase::updateCoverForTrack, this,
                &visual_view::updateCoverForTrack);
    cutModelPictures(*model, skin);

    // The copies set here are placeholders until makeCopies at the end of the constructor rebuilds
    // them at the widget size.
    m_normal = m_normal.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    m_selected = m_selected.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    m_normalCopy = m_normal;
    m_selectedCopy = m_selected;
    m_level = 0.0;
    m_trackLength = 0.0;
    m_lastDrawn = -1.0;
    setObjectName(QStringLiteral("visual_view"));
    // The tooltip is set only for a source inside the description table.
    if (m_source >= 0 && m_source < int(UIVisualSources.size()))
        setToolTip(QCoreApplication::translate("VisualString", UIVisualSources[std::size_t(m_source)].description));
    connect(&global_settings, &app_settings::settings_changed, this, &visual_view::app_settings_changed);
    // Called once so the tinted deck mask exists before the first paint.
    app_settings_changed(SETTINGS_skin);
    connectSources();
    setCursor(Qt::ArrowCursor);
    makeCopies();  // at zoom 1, so that the view draws and has its mask before any zoom
}

// Frames of a custom visual, the circles of a length_in_circles visual, the
// up and down pictures and the masks.
void visual_view::cutModelPictures(const dj::model::visual& model, const QImage* skin)
{
    const model::visual::settings& fields = model.fields();
    if (m_type == kCustom)
        m_frames = cutFrameStrip(skin, fields.custom_pictures, model.size(), fields.frame_count, fields.frames_per_row);
    // Length visuals get hover moves without a pressed button, which handleMoveEvent uses to
    // switch cursors.
    if (m_type == kLengthInCircles || m_type == kLengthInSegments)
        setAttribute(Qt::WA_MouseTracking);
    if (m_type == kLengthInCircles) {
        const QSize circle(fields.length_frame_width, fields.length_frame_height);
        m_lengthCircles =
            cutFrameStrip(skin, fields.length_pictures, circle, fields.length_frame_count, fields.length_frames_per_row);
        m_loopCircles =
            cutFrameStrip(skin, fields.loop_pictures, circle, fields.loop_frame_count, fields.loop_frames_per_row);
    } else {
        // Every type but length_in_circles lets mouse events pass through, so only that type can
        // start a loop drag.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        if (present(fields.up_picture))
            m_normal = cutFromTexture(skin, fields.up_picture, model.size());
        if (present(fields.down_picture))
            m_selected = cutFromTexture(skin, fields.down_picture, model.size());
    }
    if (present(fields.clip_mask))
        m_clipMask = bitmapFromTexture(skin, fields.clip_mask, model.size());
    if (present(fields.deck_mask))
        m_deckMask = bitmapFromTexture(skin, fields.deck_mask, model.size());
}

void visual_view::resize_received(float zoom_x, float zoom_y)
{
    // A step-marker view keeps its zoom for moveStepMarker and places its top from the step.
    // Height 40, factor 10, step 2 and reference y 100 give 160 before zoom.
    if (m_source == kArrangerSelectedPosition) {
        m_zoomX = zoom_x;
        m_zoomY = zoom_y;
        const qint64 top = (qint64(m_referenceSize.height()) - m_factor) * m_selectedStep + m_referenceY;
        setGeometry(zoomedCoordinate(m_referenceX, zoom_x), zoomedCoordinate(boundedCoordinate(top), zoom_y),
                    zoomedCoordinate(m_referenceSize.width(), zoom_x),
                    zoomedCoordinate(m_referenceSize.height(), zoom_y));
    } else {
        setGeometry(zoomedGeometry(referenceGeometry(), zoom_x, zoom_y));
    }
    // Every resize rebuilds the copies at the new size.
    makeCopies();
}

// The copies of the widget's size that painting draws, and the widget mask;
// none above the picture bounds.
void visual_view::makeCopies()
{
    const QSize size = this->size();
    // Above the picture bounds the copies are cleared, and the paint methods skip null copies.
    if (!pictureSizeAllowed(size)) {
        m_backgroundCopy = QPixmap();
        m_normalCopy = QImage();
        m_selectedCopy = QImage();
        m_lengthCopy = QImage();
        m_loopCopy = QImage();
        return;
    }
    // A background copy is built only for types whose paintEvent draws a background.
    if (m_type != kCustom && m_type != kLengthInCircles && m_type != kLengthInSegments && !m_background.isNull()) {
        m_backgroundCopy = QPixmap(size);
        m_backgroundCopy.fill(Qt::transparent);
        QPainter painter(&m_backgroundCopy);
        painter.drawPixmap(m_backgroundCopy.rect(), m_background);
    }
    // The picture is stretched to the widget size, ignoring aspect ratio.
    const auto stretched = [size](const QImage& picture) {
        if (picture.isNull())
            return QImage();
        QImage copy(size, QImage::Format_ARGB32_Premultiplied);
        copy.fill(Qt::transparent);
        QPainter painter(&copy);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(copy.rect(), picture);
        return copy;
    };
    m_normalCopy = stretched(m_normal);
    m_selectedCopy = stretched(m_selected);
    if (!m_clipMask.isNull())
        setMask(scaledBitmap(m_clipMask, size));
    const auto rescaled = [size](const QImage& composite) {
        return composite.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    };
    // Existing composites are rescaled, not recomposed; a null one is composed on the next paint.
    if (!m_lengthCircles.isEmpty() && !m_lengthComposite.isNull())
        m_lengthCopy = rescaled(m_lengthComposite);
    if (!m_loopCircles.isEmpty() && !m_loopComposite.isNull())
        m_loopCopy = rescaled(m_loopComposite);
    if (!m_frames.isEmpty() && !m_coverWork.isNull())
        m_composedCover = rescaled(m_coverWork);
}

}  // namespace dj::view
