#pragma once
// The tests of the filter panes: a master filter of one type in a master
// effect, with its pane built and a per-deck copy made in the engine thread,
// readers of the triple sliders' three markers, and the checks that the
// "Enabled" group and the oscillator widgets reach master and copy.
#include "audio/effects/editor/custom_slider.h"
#include "audio/effects/editor/float_triple_slider.h"
#include "effects_page_fixture.h"

#include <QtWidgets/QGroupBox>

namespace orvane::test {

inline CustomSlider* marker(FloatTripleSlider* slider, const char* name)
{
    return slider->findChild<CustomSlider*>(QString::fromLatin1(name));
}
inline CustomSlider* valueMarker(FloatTripleSlider* slider) { return marker(slider, "_valFloatSlider"); }
inline CustomSlider* minMarker(FloatTripleSlider* slider) { return marker(slider, "_minFloatSlider"); }
inline CustomSlider* maxMarker(FloatTripleSlider* slider) { return marker(slider, "_maxFloatSlider"); }

// Every widget inside `group` is disabled (true) or enabled (false); the
// names of those that are not.
inline QStringList widgetsNotDisabled(QGroupBox* group, bool disabled)
{
    QStringList wrong;
    for (QWidget* widget : group->findChildren<QWidget*>()) {
        if (widget->isEnabled() == disabled)
            wrong << widget->objectName();
    }
    return wrong;
}

// A master effect holding one `Filter` with its pane, and a per-deck copy of
// the effect made in the engine thread.
template <class Filter>
class ModulationPaneTest : public EffectsEditorTest {
protected:
    void SetUp() override
    {
        EffectsEditorTest::SetUp();
        master = new dj::audio::CAudioEffectChain(0);
    }
    void TearDown() override
    {
        dropCopies();
        delete master;
        EffectsEditorTest::TearDown();
    }
    // `filter` (a new master filter, already set up by the test) joins the
    // effect with its pane; the copy of the effect follows. Returns the copy's
    // filter.
    Filter* addWithCopy(Filter* filter)
    {
        filter->GetSettingsUi(nullptr);
        EXPECT_TRUE(master->addFilter(filter));
        dj::audio::CAudioEffectChain* copy = copyInEngine(master);
        return qobject_cast<Filter*>(copy->getFilterList().value(0));
    }

    // Unchecking `group` (the pane's "Enabled" group) bypasses `filter` and,
    // after the engine thread ran, `copy`, and disables every widget inside.
    void expectUncheckingBypasses(QGroupBox* group, Filter* filter, Filter* copy)
    {
        group->setChecked(false);
        EXPECT_TRUE(filter->GetBypass());
        EXPECT_EQ(widgetsNotDisabled(group, true), QStringList{});
        drainEngine();
        EXPECT_TRUE(copy->GetBypass());
    }

    // The oscillator widgets of `ui` set to (type, phase, noise) reach
    // `filter` and, after the engine thread ran, `copy`.
    template <class Form>
    void expectOscillatorReachesBoth(Form& ui, Filter* filter, Filter* copy, int type, int phase, bool noise)
    {
        ui._lfoTypeComboBox->setCurrentIndex(type);
        ui._phaseDifferenceComboBox->setCurrentIndex(phase);
        ui._enableNosieAdditionCheckBox->setChecked(noise);
        drainEngine();
        for (Filter* each : {filter, copy}) {
            EXPECT_EQ(each->GetLfoType(), type);
            EXPECT_EQ(each->GetLfoPhaseBetweenChannels(), phase);
            EXPECT_EQ(each->GetAddDenormalNoise(), noise);
        }
    }

    dj::audio::CAudioEffectChain* master = nullptr;
};

} // namespace orvane::test
