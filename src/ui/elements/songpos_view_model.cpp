// The song position view built from a songpos element of the skin model:
// construction from the element and the texture, the window wiring that the
// descriptor form makes itself, and the rescaling by the skin's zoom.
#include "ui/elements/songpos_view.h"

#include "skinxml/elements/songpos.h"
#include "ui/elements/texture_cut.h"

#include <QtGui/QPainter>

#include <algorithm>

namespace dj::view {

namespace {

bool songposPointPresent(QPoint at) { return at.x() >= 0 && at.y() >= 0; }

}  // namespace

// Every position starts at -1.0, the value that channelPosition gives back as none, until the
// engine reports positions for this channel.
songpos_view::songpos_view(QWidget* parent, const dj::model::songpos* element, QImage* texture) : QWidget(parent)
{
    m_positions.fill(-1.0);
    setAttribute(Qt::WA_AcceptTouchEvents);
    m_fromModel = true;
    m_modelOffset = positionInParent(parent, element->position());
    // The size from the model never goes below zero, so a negative width or height from the skin
    // becomes an empty view.
    m_modelSize = boundedSize(element->size()).expandedTo(QSize(0, 0));
    setGeometry(QRect(m_modelOffset, m_modelSize));
    m_type = element->type();
    // Channel 0 or a negative channel becomes channel 1.
    m_channel = std::max(element->channel(), 1);
    // Only channels below 1000 or from 100000 up can seek; channel 1500, for example, cannot, and
    // a live-input deck at 100000 can.
    m_seekable = m_channel < 1000 || m_channel > 99999;

    // The background is the texture under the view's own rectangle; the scaled copy starts equal
    // to it and is redrawn by resize_received.
    m_background = QPixmap::fromImage(cutFromTexture(texture, element->position(), m_modelSize));
    m_scaledBackground = m_background;
    // Every type except the ring tells Qt that it paints each of its pixels, so nothing is cleared
    // behind it; the ring is drawn over what lies below.
    if (m_type != kCircular)
        setAttribute(Qt::WA_OpaquePaintEvent);
    cutModelPictures(*element, texture);

    if (m_type == kWaveformColor) {
        allocateWaveform(m_modelSize.width(), m_modelSize.height());
        // The scanner counters start at zero and not ready, so after allocation nothing counts as
        // drawable yet.
        m_capacity = 0;
        m_received = 0;
        m_drawCount = 0;
        m_ready = false;
    } else if (m_type == kCircular) {
        // The ring can only be painted when both its unlit and lit pictures were cut.
        m_picturesValid = !m_unlitPicture.isNull() && !m_litPicture.isNull();
        // The marker scale is the cue picture's size over the view's, for example 12 / 120 = 0.1;
        // it is skipped on an empty view so nothing divides by zero.
        if (!m_hotcue.isNull() && width() > 0 && height() > 0) {
            m_markerScaleX = double(m_hotcue.width()) / width();
            m_markerScaleY = double(m_hotcue.height()) / height();
        }
    } else if (m_type == kWaveform) {
        // The plain waveform counts as valid only when all four of its pictures were cut.
        m_picturesValid = std::none_of(m_songPictures.begin(), m_songPictures.end(),
                                       [](const QImage& picture) { return picture.isNull(); });
        allocatePlainWaveform();
    } else {
        // Any other type word leaves the view without pictures, so it paints the fallback text.
        m_picturesValid = false;
    }

    setObjectName(QStringLiteral("songpos_view"));
    // Views built from the model use this loop colour instead of the member's default.
    m_loopColour = QColor(0, 250, 0, 200);
    // This is the setup shared with the descriptor form, run last, after the type, channel and
    // pictures are set.
    startTimersAndSignals();
}

void songpos_view::cutModelPictures(const dj::model::songpos& element, QImage* texture)
{
    using Picture = dj::model::songpos::Picture;
    // A picture whose point has a negative coordinate is absent, and its cut is a null image.
    const auto cut = [&](Picture which, QSize size) {
        const QPoint at = element.picture(which);
        return songposPointPresent(at) ? cutFromTexture(texture, at, size) : QImage();
    };
    m_songPictures[NotPlayedInner] = cut(Picture::SongNotPlayedMin, m_modelSize);
    m_songPictures[NotPlayedOuter] = cut(Picture::SongNotPlayedMax, m_modelSize);
    m_songPictures[PlayedInner] = cut(Picture::SongPlayedMin, m_modelSize);
    m_songPictures[PlayedOuter] = cut(Picture::SongPlayedMax, m_modelSize);
    // The ring lights its played outer picture over the not-played one.
    m_unlitPicture = m_songPictures[NotPlayedOuter];
    m_litPicture = m_songPictures[PlayedOuter];
    const QPoint mask = element.picture(Picture::DeckMask);
    // When the skin has no deck mask, m_mask stays null.
    if (songposPointPresent(mask))
        m_mask = bitmapFromTexture(texture, mask, m_modelSize);
    m_hotcue = cut(Picture::CueNormal, element.cue_size());
    m_hotcueHover = cut(Picture::CueHover, element.cue_size());
    m_hotcuePushed = cut(Picture::CuePushed, element.cue_size());
    m_cueMask = cut(Picture::CueMask, element.cue_size());
    m_indicator = cut(Picture::PosIndicator, element.pos_indicator_size());
    // The unscaled indicator is kept, so each zoom scales from the original and not from an
    // earlier scaled copy.
    m_indicatorSource = m_indicator;
}

void songpos_view::resize_received(float zoom_x, float zoom_y)
{
    // Only a view built from the skin model follows the skin's zoom.
    if (!m_fromModel)
        return;
    // The geometry is always taken from the model's rectangle, so repeated zooms do not add up.
    const QRect geometry = zoomedGeometry(QRect(m_modelOffset, m_modelSize), zoom_x, zoom_y);
    setGeometry(geometry);
    if (m_type != kCircular && !m_background.isNull()) {
        // The scaled background is cleared first, so a size beyond the picture bounds leaves it
        // null instead of stale.
        m_scaledBackground = QPixmap();
        if (pictureSizeAllowed(size())) {
            m_scaledBackground = QPixmap(size());
            QPainter painter(&m_scaledBackground);
            painter.drawPixmap(m_scaledBackground.rect(), m_background);
        }
    }
    // The cue layer is only rescaled when there are cues and a layer has been built.
    if (!m_cues.isEmpty() && !m_cueLayer.isNull()) {
        m_cueLayerScaled = QImage();
        if (pictureSizeAllowed(size())) {
            m_cueLayerScaled = QImage(size(), QImage::Format_ARGB32);
            m_cueLayerScaled.fill(Qt::transparent);
            QPainter painter(&m_cueLayerScaled);
            painter.drawImage(m_cueLayerScaled.rect(), m_cueLayer);
        }
    }
    if (geometry.width() > 0 && geometry.height() > 0 && m_type == kWaveformColor) {
        resizeColourWaveform(geometry.size());
        // The indicator keeps its source width; only its height follows zoom_y.
        const int indicatorHeight = zoomedCoordinate(m_indicatorSource.height(), zoom_y);
        m_indicator = pictureSizeAllowed(QSize(m_indicatorSource.width(), indicatorHeight))
                          ? m_indicatorSource.scaled(m_indicatorSource.width(), indicatorHeight)
                          : QImage();
    }
    // The view ends by running its own skin-settings handler, as if the skin had changed.
    app_settings_changed(SETTINGS_skin);
}

}  // namespace dj::view
