#pragma once
// The engine hooks of the filters whose engine has the modulating engines'
// interface (parameters, bypass, reset, oscillator shape, phase offset and
// noise flag): `Engine` is the engine's interface, `Parameter` its parameter
// enumeration.
#include "audio/effects/fx_filter_lfo_base.h"
#include "dsp/effects/common/lfo_types.h"

#include <QDomElement>

namespace dj::audio {

template <class Engine, class Parameter>
class FxFilterLfoEngine : public FxFilterLfoBase {
public:
    using FxFilterLfoBase::FxFilterLfoBase;

protected:
    bool hasEngineLocked() const override { return engine != nullptr; }
    float paramLocked(int index) const override
    {
        return engine != nullptr ? engine->GetParam(Parameter(index)) : 0.f;
    }
    int setParamLocked(int index, float value) override
    {
        return engine != nullptr ? engine->SetParam(Parameter(index), value) : Engine::kBadArgument;
    }
    int setBypassLocked(bool bypass) override
    {
        return engine != nullptr ? engine->SetBypass(bypass) : Engine::kBadArgument;
    }
    bool bypassLocked() const override { return engine != nullptr && engine->GetBypass(); }
    int resetLocked() override { return engine != nullptr ? engine->Reset() : Engine::kBadArgument; }
    int setLfoTypeLocked(int type) override
    {
        return engine != nullptr ? engine->SetLfoType(fxLfoType_t(type)) : Engine::kBadArgument;
    }
    int lfoTypeLocked() const override { return engine != nullptr ? int(engine->GetLfoType()) : 0; }
    int setLfoPhaseLocked(int offset) override
    {
        return engine != nullptr ? engine->SetLfoPhaseBetweenChannels(fxPhaseOffsetBetweenChannels_t(offset))
                                 : Engine::kBadArgument;
    }
    int lfoPhaseLocked() const override { return engine != nullptr ? int(engine->GetLfoPhaseBetweenChannels()) : 0; }
    int setNoiseLocked(bool add) override
    {
        return engine != nullptr ? engine->SetAddDenormalNoise(add) : Engine::kBadArgument;
    }
    bool noiseLocked() const override { return engine != nullptr && engine->GetAddDenormalNoise(); }

    // Copies the settings every rate change keeps from `from` to `to`: the
    // parameters, the noise flag, the oscillator shape, the phase offset and
    // the bypass (a rate change keeps the user's settings).
    static void copySettings(const Engine& from, Engine& to)
    {
        for (int p = 0; p < Engine::kNumOfParameters; ++p) {
            to.SetParam(Parameter(p), from.GetParam(Parameter(p)));
        }
        to.SetAddDenormalNoise(from.GetAddDenormalNoise());
        to.SetLfoType(from.GetLfoType());
        to.SetLfoPhaseBetweenChannels(from.GetLfoPhaseBetweenChannels());
        to.SetBypass(from.GetBypass());
    }

    // The tempo step of the filters whose oscillator frequency follows the
    // deck: the division of bpmIndex in `list` lasts one oscillator period;
    // a period other than the last one applied reaches the engine as the
    // frequency parameter, and is kept once the engine takes it (a refused
    // frequency is tried again at the next block).
    void tempoFrequencyStepLocked(const FxFilterBpmRow* list, int count, Parameter frequency)
    {
        float bpm = 0.f;
        deckTempo(bpm);
        const float bars = bpmRow(list, count, bpmIndex.load()).length;
        const float period = 60.f / bpm * 4.f * bars;
        if (period != lastBpm && keep(engine->SetParam(frequency, 1.f / period)) == Engine::kOk) {
            lastBpm = period;
        }
    }

    // The filter element of the modulating filters: "enabled", the three
    // oscillator attributes, the type's own attributes and "param1" ..
    // "param<count>".
    void loadElementLocked(QDomElement const& element, const FxFilterMinMaxRow* defaults, int count)
    {
        if (engine == nullptr) {
            return;
        }
        loadEnabledLocked(element);
        loadLfoAttributesLocked(element);
        loadOwnAttributesLocked(element);
        loadNumberedParamsLocked(element, defaults, count);
    }
    void saveElementLocked(QDomElement& element, int count)
    {
        if (engine == nullptr) {
            return;
        }
        element.setAttribute(QStringLiteral("enabled"), engine->GetBypass() ? 0 : 1);
        saveLfoAttributesLocked(element);
        saveOwnAttributesLocked(element);
        saveNumberedParamsLocked(element, count);
    }

    Engine* engine = nullptr;
};

} // namespace dj::audio
