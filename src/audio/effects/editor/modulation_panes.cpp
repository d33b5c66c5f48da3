/*
 * Hands a filter and its pane to the matching pane class by trying the four filter types in turn
 * with qobject_cast. Each helper does nothing and returns false when a cast fails, so the ||
 * chains stop at the first type that fits. Building tries the delay, phaser, resonant low-pass and
 * chorus/flanger in that order.
 */
#include "audio/effects/editor/modulation_panes.h"

#include "audio/effects/editor/chorus_flanger_pane.h"
#include "audio/effects/editor/delay_pane.h"
#include "audio/effects/editor/phaser_pane.h"
#include "audio/effects/editor/resonance_lp_pane.h"
#include "audio/effects/fx_filter_chorus_flanger.h"
#include "audio/effects/fx_filter_delay.h"
#include "audio/effects/fx_filter_phaser.h"
#include "audio/effects/fx_filter_resonance_lp.h"

namespace dj::audio {

namespace {

template <class Pane, class Filter>
QWidget* buildAs(FxFilterBase& filter, QWidget* parent)
{
    // qobject_cast gives null for another filter class, so a mismatch falls through to the next
    // type.
    auto* typed = qobject_cast<Filter*>(&filter);
    return typed != nullptr ? new Pane(*typed, parent) : nullptr;
}

template <class Pane, class Filter>
bool refreshAs(FxFilterBase& filter, QWidget* pane)
{
    auto* typed = qobject_cast<Filter*>(&filter);
    // Both casts must succeed; a pane of another class is left untouched even when the filter type
    // matches.
    auto* typedPane = qobject_cast<Pane*>(pane);
    if (typed == nullptr || typedPane == nullptr)
        return false;
    typedPane->refresh(*typed);
    return true;
}

template <class Pane, class Filter>
bool connectAs(FxFilterBase& filter, QWidget* pane)
{
    auto* typed = qobject_cast<Filter*>(&filter);
    auto* typedPane = qobject_cast<Pane*>(pane);
    if (typed == nullptr || typedPane == nullptr)
        return false;
    // The filter's own copy flag picks the wiring: connectCopy for a copy, connectMaster for a
    // master.
    if (filter.getIsCopy())
        typedPane->connectCopy(*typed);
    else
        typedPane->connectMaster(*typed);
    return true;
}

} // namespace

QWidget* buildModulationPane(FxFilterBase& filter, QWidget* parent)
{
    if (QWidget* pane = buildAs<DelayPane, FxFilterDelay>(filter, parent))
        return pane;
    if (QWidget* pane = buildAs<PhaserPane, FxFilterPhaser>(filter, parent))
        return pane;
    if (QWidget* pane = buildAs<ResonanceLpPane, FxFilterResonanceLp>(filter, parent))
        return pane;
    // The last type's result is returned as it is, null when the filter is none of the four.
    return buildAs<ChorusFlangerPane, FxFilterChorusFlanger>(filter, parent);
}

bool refreshModulationPane(FxFilterBase& filter, QWidget* pane)
{
    return refreshAs<DelayPane, FxFilterDelay>(filter, pane) || refreshAs<PhaserPane, FxFilterPhaser>(filter, pane) ||
           refreshAs<ResonanceLpPane, FxFilterResonanceLp>(filter, pane) ||
           refreshAs<ChorusFlangerPane, FxFilterChorusFlanger>(filter, pane);
}

bool connectModulationPane(FxFilterBase& filter, QWidget* pane)
{
    return connectAs<DelayPane, FxFilterDelay>(filter, pane) || connectAs<PhaserPane, FxFilterPhaser>(filter, pane) ||
           connectAs<ResonanceLpPane, FxFilterResonanceLp>(filter, pane) ||
           connectAs<ChorusFlangerPane, FxFilterChorusFlanger>(filter, pane);
}

} // namespace dj::audio
