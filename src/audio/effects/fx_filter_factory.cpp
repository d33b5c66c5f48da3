// The filter factory and duplication of FxFilterBase. Each filter type adds
// its class here once it is built; until then its type makes no filter.
#include "audio/effects/fx_filter_base.h"
#include "audio/effects/fx_filter_pram_eq.h"
#include "audio/effects/fx_filter_reverb.h"

#include <QDebug>

namespace dj::audio {

namespace {

bool inTypeTable(int type) { return type >= 0 && type < FxFilterBaseTypeCount; }

} // namespace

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
    if (type == ParamEQ) {
        return new FxFilterPramEQ(sampleRate, channels);
    }
    if (type == Reverb) {
        return new FxFilterReverb(sampleRate, channels);
    }
    if (!inTypeTable(type)) {
        qDebug() << "CreateFilterInstance" << " error invalid id";
    }
    return nullptr;
}

FxFilterBase* FxFilterBase::DuplicateFilterInstance(FxFilterBase* source)
{
    if (source == nullptr) {
        return nullptr;
    }
    if (source->filterID() == ParamEQ) {
        return new FxFilterPramEQ(static_cast<FxFilterPramEQ*>(source));
    }
    if (source->filterID() == Reverb) {
        return new FxFilterReverb(static_cast<FxFilterReverb*>(source));
    }
    if (!inTypeTable(source->filterID())) {
        qDebug() << "DuplicateFilterInstance" << " error invalid id";
    }
    return nullptr;
}

} // namespace dj::audio
