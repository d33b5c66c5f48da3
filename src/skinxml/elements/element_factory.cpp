#include "skinxml/elements/element_factory.h"

#include "skinxml/control.h"
#include "skinxml/elements/browser.h"
#include "skinxml/elements/button.h"
#include "skinxml/elements/dropzone.h"
#include "skinxml/elements/grabzone.h"
#include "skinxml/elements/logo.h"
#include "skinxml/elements/panel.h"
#include "skinxml/elements/rhythm.h"
#include "skinxml/elements/scratch.h"
#include "skinxml/elements/slider.h"
#include "skinxml/elements/slider2d.h"
#include "skinxml/elements/songpos.h"
#include "skinxml/elements/textzone.h"
#include "skinxml/elements/visual.h"

#include <array>

namespace dj::model {

namespace {

using ElementMaker = control* (*)();

template <typename Element>
control* makeOf()
{
    return new Element();
}

// The class of each kind, in the order of dj::UIElements; a kind without
// class has no maker. An element class joins here as `&makeOf<its class>`.
constexpr std::array<ElementMaker, 14> kMakers = {{
    &makeOf<logo>,  // logo
    &makeOf<button>,  // button
    &makeOf<slider>,  // slider
    &makeOf<slider2d>,  // slider2d
    &makeOf<browser>,  // browser
    &makeOf<rhythm>,  // rhythm
    &makeOf<songpos>,  // songpos
    &makeOf<scratch>,  // scratch
    &makeOf<textzone>,  // textzone
    &makeOf<visual>,  // visual
    &makeOf<dropzone>,  // dropzone
    &makeOf<grabzone>,  // grabzone
    &makeOf<panel>,  // panel
    &makeOf<group>,  // group
}};

}  // namespace

control* make_element(dj::UIElementsEnum kind)
{
    if (kind < 0 || kind >= int(kMakers.size()) || !kMakers[std::size_t(kind)])
        return nullptr;
    return kMakers[std::size_t(kind)]();
}

}  // namespace dj::model
