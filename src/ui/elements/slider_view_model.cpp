// The slider built from a slider of the skin model: every picture cut from
// the skin's texture, the clip and deck masks, and the scaling and deck
// colouring that only such sliders use.
#include "app/base/app_settings.h"
#include "skinxml/elements/slider.h"
#include "ui/elements/picture_cache.h"
#include "ui/elements/slider_geometry.h"
#include "ui/elements/slider_view.h"
#include "ui/elements/texture_cut.h"

#include <utility>

namespace dj::view {

namespace {

// A picture position counts as given only when both coordinates are non-negative, so any negative
// coordinate skips the cut for that picture.
bool present(QPoint at) { return at.x() >= 0 && at.y() >= 0; }

// The action, channel and value are copied from the model's triple; a string value with empty text
// is given the set kind instead.
slider_view::Binding sliderBindingOf(const model::action_triple& triple)
{
    slider_view::Binding binding;
    binding.action = UIActionEnum(triple.action);
    binding.channel = triple.channel;
    binding.value = triple.value;
    if (binding.value.kind == VALUE_string && binding.value.text.isEmpty())
        binding.value.kind = VALUE_set;
    return binding;
}

}  // namespace

// Order matters: the design rectangle is stored before setGeometry so later zooms scale from the
// skin's numbers, and m_orientation is set before cutThumbs, which checks it for SLIDER_circle.
slider_view::slider_view(QWidget* parent, const dj::model::slider* model, QImage* texture) : QAbstractSlider(parent)
{
    setAttribute(Qt::WA_AcceptTouchEvents);
    const QPoint place = positionInParent(parent, model->position());
    m_designWidth = boundedCoordinate(model->size().width());
    m_designHeight = boundedCoordinate(model->size().height());
    m_designY = place.y();
    m_designX = place.x();
    setGeometry(m_designX, m_designY, m_designWidth, m_designHeight);

    const model::slider::settings& fields = model->fields();
    setRange(0, kSliderMaximum);
    m_orientation = fields.orientation;
    m_direction = fields.direction;
    m_relative = fields.relative;
    // The thumb sensibility is an offset from 100 percent: 0 gives a factor of 1.0, 50 gives 1.5
    // and -50 gives 0.5. A setting of -100 or below gives zero or less, which falls back to 1.0.
    m_sensibilityFactor = float(fields.thumb_sensibility + 100) / 100.0f;
    if (m_sensibilityFactor <= 0.0f)
        m_sensibilityFactor = 1.0f;

    // Round sliders draw from frame strips rather than a background picture; every other
    // orientation cuts a normal and a selected background of the slider's own size.
    if (m_orientation == SLIDER_round) {
        cutKnobFrames(*model, texture);
    } else {
        if (present(fields.pictures.normal))
            m_background = cutFromTexture(texture, fields.pictures.normal, model->size());
        if (present(fields.pictures.selected))
            m_selectedBackground = cutFromTexture(texture, fields.pictures.selected, model->size());
    }
    cutThumbs(*model, texture);
    copyModelBindings(*model);
    if (m_orientation == SLIDER_vertical)
        setOrientation(Qt::Vertical);
    else if (m_orientation == SLIDER_horizontal)
        setOrientation(Qt::Horizontal);
    setInvertedAppearance(sliderDirectionInverts(m_direction));
    cutMasks(*model, texture);
    finishSetup();
    setObjectName(QStringLiteral("slider_view"));
    m_zoomSent = false;
    m_savedCursorPosition = QPoint(-100000, -100000);
    m_dragOrigin = QPoint(-1, -1);
}

// Each normal frame gets a dimmed copy at the same index, so m_dimmedFrames matches m_frames in
// length. The hover strip is cut with its own nb_hover and nbx_hover values.
void slider_view::cutKnobFrames(const dj::model::slider& model, const QImage* texture)
{
    const model::slider::settings& fields = model.fields();
    m_frames = cutFrameStrip(texture, fields.pictures.normal, model.size(), fields.nb_normal, fields.nbx_normal);
    for (const QImage& frame : std::as_const(m_frames))
        m_dimmedFrames.append(dimmedSliderFrame(frame));
    m_hoverFrames = cutFrameStrip(texture, fields.pictures.selected, model.size(), fields.nb_hover, fields.nbx_hover);
}

// A missing thumb picture comes back null. A circle slider without one uses the picture at the
// slider's own position and size. Once a normal thumb exists, hover and pressed fall back to it,
// the shadow is derived from it and m_thumbSize takes its size. Without one the method returns and
// leaves the size untouched.
void slider_view::cutThumbs(const dj::model::slider& model, const QImage* texture)
{
    const model::slider_pictures& pictures = model.fields().pictures;
    auto cut = [&](QPoint at) { return present(at) ? cutFromTexture(texture, at, pictures.thumb_size) : QImage(); };
    m_thumbNormalPicture = cut(pictures.thumb_normal);
    m_thumbHoverPicture = cut(pictures.thumb_hover);
    m_thumbPressedPicture = cut(pictures.thumb_pushed);
    if (m_orientation == SLIDER_circle && m_thumbNormalPicture.isNull())
        m_thumbNormalPicture = cutFromTexture(texture, model.position(), model.size());
    if (m_thumbNormalPicture.isNull())
        return;
    m_shadowThumb = halvedSliderThumb(m_thumbNormalPicture);
    if (m_thumbHoverPicture.isNull())
        m_thumbHoverPicture = m_thumbNormalPicture;
    if (m_thumbPressedPicture.isNull())
        m_thumbPressedPicture = m_thumbNormalPicture;
    m_thumbSize = m_thumbNormalPicture.size();
}

void slider_view::copyModelBindings(const dj::model::slider& model)
{
    const model::click_triples& triples = model.triples();
    m_defaultBinding = sliderBindingOf(triples.main);
    m_leftClickBinding = sliderBindingOf(triples.clicks[model::click_triples::Left]);
    m_rightClickBinding = sliderBindingOf(triples.clicks[model::click_triples::Right]);
    m_doubleClickBinding = sliderBindingOf(triples.clicks[model::click_triples::Double]);
    // The last value starts at the whole part of the main binding's value.
    m_lastValue = sliderWholePart(m_defaultBinding.value.value);
    m_angleMinimum = model.fields().anglemin;
    m_angleMaximum = model.fields().anglemax;
}

// The clip mask and the deck mask from the texture; the mask rectangle
// painted into the clip mask.
void slider_view::cutMasks(const dj::model::slider& model, const QImage* texture)
{
    const model::slider_pictures& pictures = model.fields().pictures;
    if (present(pictures.mask))
        m_clipMask = bitmapFromTexture(texture, pictures.mask, model.size());
    if (present(pictures.deck_mask))
        m_deckMask = bitmapFromTexture(texture, pictures.deck_mask, model.size());
    // The rectangle is painted after both cuts so that it lands on the cut clip mask instead of
    // being overwritten by it.
    if (pictures.mask_rect.isValid())
        m_clipMask = paintRegion(m_clipMask, model.size(), pictures.mask_rect, pictures.elliptic);
}

// Geometry comes from the stored design rectangle, not the current one, so repeated zooms do not
// compound. The clip mask is rescaled to the new size, and the deck overlay is rebuilt because it
// depends on size().
void slider_view::resize_received(float zoom_x, float zoom_y)
{
    setGeometry(zoomedGeometry(designGeometry(), zoom_x, zoom_y));
    update_thumb_rect();
    if (!m_clipMask.isNull()) {
        const QBitmap mask = scaledBitmap(m_clipMask, size());
        if (!mask.isNull())
            setMask(mask);
    }
    app_settings_changed(SETTINGS_skin);
}

void slider_view::app_settings_changed(SettingsCategory_enum cat)
{
    // Only skin changes recolour, and only a slider with a deck mask has an overlay; it is tinted
    // for the main binding's channel.
    if (cat != SETTINGS_skin || m_deckMask.isNull())
        return;
    m_deckOverlay = deckTintedMask(m_deckMask, size(), m_defaultBinding.channel);
    repaint();
}

}  // namespace dj::view
