/*
 * Implements the effects editor's pane builder. buildPane picks a pane class by testing the filter
 * with qobject_cast. refreshPane, redrawCurve and connectPane find the typed pair again by casting
 * both the filter and the pane, and each typed step does nothing when either cast fails, so
 * running all of them on one pair acts only on the matching type. Modulation filters go through
 * the helpers from modulation_panes. install registers one static builder with setPaneBuilder.
 */
#include "audio/effects/editor/effects_pane_builder.h"

#include "audio/effects/editor/agc_pane.h"
#include "audio/effects/editor/bit_crush_pane.h"
#include "audio/effects/editor/dynamics_pane.h"
#include "audio/effects/editor/modulation_panes.h"
#include "audio/effects/fx_filter_agc.h"
#include "audio/effects/fx_filter_bit_crush.h"
#include "audio/effects/fx_filter_dynamics.h"
#include "audio/effects/editor/param_eq_pane.h"
#include "audio/effects/editor/reverb_pane.h"
#include "audio/effects/fx_filter_pram_eq.h"
#include "audio/effects/fx_filter_reverb.h"

#include <QtCore/QThread>

namespace dj::audio {

namespace {

// Shows `filter`'s state on `pane` when they are a Filter and its Pane.
template <class Filter, class Pane>
void refreshPaneOf(FxFilterBase& filter, QWidget* pane)
{
    // qobject_cast yields null for another type or a null pane, so a mismatched pair is skipped.
    auto* typed = qobject_cast<Filter*>(&filter);
    if (auto* typedPane = qobject_cast<Pane*>(pane); typed && typedPane)
        typedPane->refresh(*typed);
}

// Connects `pane` to `filter` (master or copy) when they are a Filter and its Pane.
template <class Filter, class Pane>
void connectPaneOf(FxFilterBase& filter, QWidget* pane)
{
    auto* typed = qobject_cast<Filter*>(&filter);
    auto* typedPane = qobject_cast<Pane*>(pane);
    if (!typed || !typedPane)
        return;
    // getIsCopy decides which link the pane gets: the copy's slots only, or the master's with
    // label following.
    if (filter.getIsCopy())
        typedPane->connectCopy(*typed);
    else
        typedPane->connectMaster(*typed);
}

} // namespace

QWidget* EffectsPaneBuilder::buildPane(FxFilterBase& filter, QWidget* parent)
{
    // The first matching cast decides. A filter that matches none of these and is not taken by
    // buildModulationPane gets nullptr.
    if (auto* bitCrush = qobject_cast<FxFilterBitCrush*>(&filter))
        return new BitCrushPane(*bitCrush, parent);
    if (auto* paramEq = qobject_cast<FxFilterPramEQ*>(&filter))
        return new ParamEqPane(*paramEq, parent);
    if (auto* reverb = qobject_cast<FxFilterReverb*>(&filter))
        return new ReverbPane(*reverb, parent);
    if (auto* agc = qobject_cast<FxFilterAGC*>(&filter))
        return new AgcPane(*agc, parent);
    if (auto* dynamics = qobject_cast<FxFilterDynamics*>(&filter))
        return new DynamicsPane(*dynamics, parent);
    if (QWidget* modulation = buildModulationPane(filter, parent))
        return modulation;
    return nullptr;
}

void EffectsPaneBuilder::refreshPane(FxFilterBase& filter, QWidget* pane)
{
    // A true result means the modulation helper handled the pair, and the typed refreshes are
    // skipped.
    if (refreshModulationPane(filter, pane))
        return;
    refreshPaneOf<FxFilterBitCrush, BitCrushPane>(filter, pane);
    refreshPaneOf<FxFilterPramEQ, ParamEqPane>(filter, pane);
    refreshPaneOf<FxFilterReverb, ReverbPane>(filter, pane);
    refreshPaneOf<FxFilterAGC, AgcPane>(filter, pane);
    refreshPaneOf<FxFilterDynamics, DynamicsPane>(filter, pane);
}

void EffectsPaneBuilder::redrawCurve(FxFilterBase& filter, QWidget* pane)
{
    auto* paramEq = qobject_cast<FxFilterPramEQ*>(&filter);
    // Only the parametric EQ pane has a curve; every other pair does nothing.
    if (auto* paramEqPane = qobject_cast<ParamEqPane*>(pane); paramEq && paramEqPane)
        paramEqPane->redrawCurve(*paramEq);
}

void EffectsPaneBuilder::connectPane(FxFilterBase& filter, QWidget* pane)
{
    connectPaneOf<FxFilterPramEQ, ParamEqPane>(filter, pane);
    connectPaneOf<FxFilterReverb, ReverbPane>(filter, pane);
    connectPaneOf<FxFilterBitCrush, BitCrushPane>(filter, pane);
    connectPaneOf<FxFilterAGC, AgcPane>(filter, pane);
    connectPaneOf<FxFilterDynamics, DynamicsPane>(filter, pane);
    // Called for every pair; the helper itself decides whether the pair is one of its panes.
    connectModulationPane(filter, pane);
}

void EffectsPaneBuilder::releasePane(QWidget* pane)
{
    // Deletes at once only in the pane's own thread. Otherwise deleteLater lets the pane's thread
    // destroy it from its event loop. pane must not be null.
    if (pane->thread() == QThread::currentThread())
        delete pane;
    else
        pane->deleteLater();
}

void EffectsPaneBuilder::install()
{
    // Function-local static: constructed on the first call, with thread-safe initialization, and
    // alive until exit; every call hands setPaneBuilder the same pointer.
    static EffectsPaneBuilder builder;
    setPaneBuilder(&builder);
}

} // namespace dj::audio
