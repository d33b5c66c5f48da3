#include "audio/effects/editor/effects_pane_builder.h"

#include "audio/effects/editor/bit_crush_pane.h"
#include "audio/effects/editor/modulation_panes.h"
#include "audio/effects/fx_filter_bit_crush.h"

#include <QtCore/QThread>

namespace dj::audio {

QWidget* EffectsPaneBuilder::buildPane(FxFilterBase& filter, QWidget* parent)
{
    if (auto* bitCrush = qobject_cast<FxFilterBitCrush*>(&filter))
        return new BitCrushPane(*bitCrush, parent);
    if (QWidget* modulation = buildModulationPane(filter, parent))
        return modulation;
    return nullptr;
}

void EffectsPaneBuilder::refreshPane(FxFilterBase& filter, QWidget* pane)
{
    if (refreshModulationPane(filter, pane))
        return;
    auto* bitCrush = qobject_cast<FxFilterBitCrush*>(&filter);
    if (auto* bitCrushPane = qobject_cast<BitCrushPane*>(pane); bitCrush && bitCrushPane)
        bitCrushPane->refresh(*bitCrush);
}

void EffectsPaneBuilder::redrawCurve(FxFilterBase&, QWidget*) {}

void EffectsPaneBuilder::connectPane(FxFilterBase& filter, QWidget* pane)
{
    if (connectModulationPane(filter, pane))
        return;
    auto* bitCrush = qobject_cast<FxFilterBitCrush*>(&filter);
    auto* bitCrushPane = qobject_cast<BitCrushPane*>(pane);
    if (!bitCrush || !bitCrushPane)
        return;
    if (filter.getIsCopy())
        bitCrushPane->connectCopy(*bitCrush);
    else
        bitCrushPane->connectMaster(*bitCrush);
}

void EffectsPaneBuilder::releasePane(QWidget* pane)
{
    if (pane->thread() == QThread::currentThread())
        delete pane;
    else
        pane->deleteLater();
}

void EffectsPaneBuilder::install()
{
    static EffectsPaneBuilder builder;
    setPaneBuilder(&builder);
}

} // namespace dj::audio
