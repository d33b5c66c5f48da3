// The filter factory and duplication of FxFilterBase. Each filter type adds
// its class here once it is built; until then its type makes no filter.
#include "audio/effects/fx_filter_base.h"
#include "audio/effects/fx_filter_pram_eq.h"

#include <QDebug>

namespace dj::audio {

FxFilterBase* FxFilterBase::CreateFilterInstance(const QString& name, float sampleRate, int channels)
{
    for (const FxFilterBaseTypeRow& row : FxFilterBaseTypes) {
        if (name == QLatin1String(row.name)) {
            return CreateFilterInstance(row.type, sampleRate, channels);
        }
    }
    return nullptr;
}

FxFilterBase* FxFilterBase::CreateFilterInstance(FxFilterBaseType_enum type, float sampleRate, int channels)
{
    switch (type) {
    case ParamEQ:
        return new FxFilterPramEQ(sampleRate, channels);
    case BitCrush:
    case ChorusFlanger:
    case Delay:
    case Dynamics:
    case Phaser:
    case Resonance:
    case Reverb:
    case AGC:
        return nullptr;
    }
    qDebug() << "CreateFilterInstance" << " error invalid id";
    return nullptr;
}

FxFilterBase* FxFilterBase::DuplicateFilterInstance(FxFilterBase* source)
{
    if (source == nullptr) {
        return nullptr;
    }
    switch (source->filterID()) {
    case ParamEQ:
        return new FxFilterPramEQ(static_cast<FxFilterPramEQ*>(source));
    case BitCrush:
    case ChorusFlanger:
    case Delay:
    case Dynamics:
    case Phaser:
    case Resonance:
    case Reverb:
    case AGC:
        break;
    }
    qDebug() << "DuplicateFilterInstance" << " error invalid id";
    return nullptr;
}

} // namespace dj::audio
