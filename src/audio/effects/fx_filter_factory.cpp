// The filter factory and duplication of FxFilterBase: each of the nine filter
// types of the type table makes its own class; a name or type outside the
// table makes no filter.
#include "audio/effects/fx_filter_agc.h"
#include "audio/effects/fx_filter_base.h"
#include "audio/effects/fx_filter_bit_crush.h"
#include "audio/effects/fx_filter_chorus_flanger.h"
#include "audio/effects/fx_filter_delay.h"
#include "audio/effects/fx_filter_dynamics.h"
#include "audio/effects/fx_filter_phaser.h"
#include "audio/effects/fx_filter_pram_eq.h"
#include "audio/effects/fx_filter_resonance_lp.h"
#include "audio/effects/fx_filter_reverb.h"

#include <QDebug>

namespace dj::audio {

namespace {

// True only for values in [0, FxFilterBaseTypeCount); the factories use it only to decide whether
// a failed lookup is logged.
bool inTypeTable(int type) { return type >= 0 && type < FxFilterBaseTypeCount; }

} // namespace

// Searches FxFilterBaseTypes in order for a row whose name equals `name` exactly (case-sensitive)
// and builds that row's type; a name in no row returns nullptr without a log message.
FxFilterBase* FxFilterBase::CreateFilterInstance(const QString& name, float sampleRate, int channels)
{
    for (const FxFilterBaseTypeRow& row : FxFilterBaseTypes) {
        // The first matching row wins if two rows share a name.
        if (name == QLatin1String(row.name)) {
            return CreateFilterInstance(row.type, sampleRate, channels);
        }
    }
    return nullptr;
}

// Each listed type gets a new object of its own class, which the caller takes over; any other
// value falls through to the check below.
FxFilterBase* FxFilterBase::CreateFilterInstance(FxFilterBaseType_enum type, float sampleRate, int channels)
{
    switch (type) {
    case BitCrush:
        return new FxFilterBitCrush(sampleRate, channels);
    case ChorusFlanger:
        return new FxFilterChorusFlanger(sampleRate, channels);
    case Delay:
        return new FxFilterDelay(sampleRate, channels);
    case Dynamics:
        return new FxFilterDynamics(sampleRate, channels);
    case ParamEQ:
        return new FxFilterPramEQ(sampleRate, channels);
    case Phaser:
        return new FxFilterPhaser(sampleRate, channels);
    case Resonance:
        return new FxFilterResonanceLp(sampleRate, channels);
    case Reverb:
        return new FxFilterReverb(sampleRate, channels);
    case AGC:
        return new FxFilterAGC(sampleRate, channels);
    default:
        break;
    }
    // Only a value outside the type table is logged; a value inside it with no case above returns
    // nullptr silently.
    if (!inTypeTable(type)) {
        qDebug() << "CreateFilterInstance" << " error invalid id";
    }
    return nullptr;
}

// Copies through the copy constructor of the class that the source's filterID() names; the
// static_cast relies on filterID() matching the source's real class. A null source gives nullptr.
FxFilterBase* FxFilterBase::DuplicateFilterInstance(FxFilterBase* source)
{
    if (source == nullptr) {
        return nullptr;
    }
    switch (source->filterID()) {
    case BitCrush:
        return new FxFilterBitCrush(static_cast<FxFilterBitCrush*>(source));
    case ChorusFlanger:
        return new FxFilterChorusFlanger(static_cast<FxFilterChorusFlanger*>(source));
    case Delay:
        return new FxFilterDelay(static_cast<FxFilterDelay*>(source));
    case Dynamics:
        return new FxFilterDynamics(static_cast<FxFilterDynamics*>(source));
    case ParamEQ:
        return new FxFilterPramEQ(static_cast<FxFilterPramEQ*>(source));
    case Phaser:
        return new FxFilterPhaser(static_cast<FxFilterPhaser*>(source));
    case Resonance:
        return new FxFilterResonanceLp(static_cast<FxFilterResonanceLp*>(source));
    case Reverb:
        return new FxFilterReverb(static_cast<FxFilterReverb*>(source));
    case AGC:
        return new FxFilterAGC(static_cast<FxFilterAGC*>(source));
    default:
        break;
    }
    // As in CreateFilterInstance, only an id outside the table is logged.
    if (!inTypeTable(source->filterID())) {
        qDebug() << "DuplicateFilterInstance" << " error invalid id";
    }
    return nullptr;
}

} // namespace dj::audio
