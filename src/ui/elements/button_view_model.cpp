// The button built from a button of the skin model: its pictures and masks
// cut from the skin's texture, its bindings copied as the model holds them,
// and its caption a text zone built from the model.
#include "app/base/app_settings.h"
#include "skinxml/elements/button.h"
#include "skinxml/elements/textzone.h"
#include "ui/elements/button_view.h"
#include "ui/elements/texture_cut.h"
#include "ui/elements/textzone_view.h"

#include <QtCore/QDebug>

#include <algorithm>

namespace dj::view {

namespace {

// The model's integer action becomes a UIActionEnum by a plain cast, so its range is not checked
// here; channel and value are copied as they are.
ActionBinding bindingOf(const model::action_triple& triple)
{
    ActionBinding binding;
    binding.action = UIActionEnum(triple.action);
    binding.channel = triple.channel;
    binding.value = triple.value;
    return binding;
}

// A negative action, or one at or above UIActionCount, gives a null QString, which adds nothing
// when appended in modelObjectName.
QString actionName(UIActionEnum action)
{
    return action >= 0 && action < UIActionCount ? QLatin1String(UIActions[action].name) : QString();
}

}  // namespace

QString button_view::modelObjectName(UIActionEnum left, UIActionEnum right, UIActionEnum dbl)
{
    // With all three actions out of range, the name is "button_view leftclickrightclickdblclick".
    return QStringLiteral("button_view leftclick") + actionName(left) + QStringLiteral("rightclick") +
           actionName(right) + QStringLiteral("dblclick") + actionName(dbl);
}

button_view::button_view(QWidget* parent, const dj::model::button* element, QImage* skin) : QPushButton(parent)
{
    // Touch events are enabled so that a touch can reach the same press handling as a mouse click.
    setAttribute(Qt::WA_AcceptTouchEvents);
    // The design geometry is stored before the skin check, so even an inert button keeps its place
    // and size, and resize_received can rescale from it.
    const QPoint place = positionInParent(parent, element->position());
    m_designX = place.x();
    m_designY = place.y();
    m_designWidth = boundedCoordinate(element->size().width());
    m_designHeight = boundedCoordinate(element->size().height());
    setGeometry(m_designX, m_designY, m_designWidth, m_designHeight);
    // With a null skin, the return leaves the pictures, bindings, caption and object name unset
    // and skips finishSetup.
    if (!skin) {
        qDebug() << "button_view" << "Fatal error: skin must not be NULL";
        return;
    }
    cutPictures(*element, skin);
    // The main triple becomes the default binding that getDefaultAction reports.
    m_defaultBinding = bindingOf(element->triple(model::button::main_triple));
    m_leftClickBinding = bindingOf(element->triple(model::button::left_click));
    m_rightClickBinding = bindingOf(element->triple(model::button::right_click));
    m_doubleClickBinding = bindingOf(element->triple(model::button::double_click));
    // decideCheckability must follow cutPictures, because the state pictures that exist decide
    // checkability, and it must follow the bindings, because of its exceptions by action.
    decideCheckability();
    makeSampleMenuWhenChoosing();
    // A caption is built for any non-null text, including an empty one.
    if (!element->caption().text.isNull())
        makeModelCaption(*element, skin);
    m_currentSample = 0;
    setObjectName(
        modelObjectName(m_leftClickBinding.action, m_rightClickBinding.action, m_doubleClickBinding.action));
    finishSetup();
}

// The state pictures with their fallbacks, the masks, and the region painted
// into the shape mask.
void button_view::cutPictures(const dj::model::button& element, const QImage* skin)
{
    const QSize size = element.size();
    auto cut = [&](model::button::picture which) {
        const QPoint at = element.point(which);
        // A negative coordinate marks a state the model lacks and gives a null picture.
        return at.x() >= 0 && at.y() >= 0 ? cutFromTexture(skin, at, size) : QImage();
    };
    auto cutMask = [&](model::button::picture which) {
        const QPoint at = element.point(which);
        return at.x() >= 0 && at.y() >= 0 ? bitmapFromTexture(skin, at, size) : QBitmap();
    };
    // This loop assumes model::button::picture numbers its states in the same order as Picture,
    // from 0 to PictureCount - 1.
    for (int state = 0; state < PictureCount; ++state)
        m_pictures[state] = cut(model::button::picture(state));
    const struct {
        Picture state;
        Picture fallback;
    } fallbacks[] = {{hover, normal}, {pressed, hover}, {selected_hover, selected}, {selected_pressed, selected}};
    for (const auto& rule : fallbacks) {
        if (element.point(model::button::picture(rule.state)).x() < 0 ||
            element.point(model::button::picture(rule.state)).y() < 0)
            m_pictures[rule.state] = m_pictures[rule.fallback];
    }
    m_shapeMask = cutMask(model::button::mask);
    m_deckMask = cutMask(model::button::deck_mask);
    // Only a rectangle with positive width and height leads to paintRegion on the shape mask.
    const QRect region = element.mask_rect();
    if (region.isValid())
        m_shapeMask = paintRegion(m_shapeMask, size, region, element.elliptic());
}

// A one-line text zone of the model at the caption's offset, no wider than
// the button, on the button's channel.
void button_view::makeModelCaption(const dj::model::button& element, QImage* skin)
{
    const text_info& caption = element.caption();
    // The zone must stay alive until the textzone_view constructor has read it; the release
    // follows that constructor.
    auto* zone = new model::textzone;  // holds the one reference released below
    zone->set_lines({caption});
    // The offsets are summed in 64 bits, so a position near INT_MAX plus dx 10 cannot overflow int
    // before boundedCoordinate.
    zone->set_position(QPoint(boundedCoordinate(qint64(element.position().x()) + caption.dx),
                              boundedCoordinate(qint64(element.position().y()) + caption.dy)));
    // A button 120 wide with a caption 200 wide gives a zone 120 wide; the height is always the
    // button's.
    zone->set_size(QSize(std::min(element.size().width(), caption.width), element.size().height()));
    // This needs m_defaultBinding, which the constructor sets before calling this method.
    zone->set_atribute(QStringLiteral("chann"), m_defaultBinding.channel);
    m_caption = new textzone_view(this, zone, skin);
    zone->release();
    m_caption->show();
}

}  // namespace dj::view
