#pragma once
// Helpers of the delay and chorus/flanger filter tests: the filters made by
// the factory and loaded from XML text, a stereo signal run through a filter
// in blocks of given sizes.
#include "audio/effects/filter_fixture.h"
#include "audio/effects/fx_filter_chorus_flanger.h"
#include "audio/effects/fx_filter_delay.h"

#include <algorithm>
#include <memory>
#include <random>
#include <vector>

namespace effects_test {

template <class Filter>
std::unique_ptr<Filter> makeFilter(const char* name, const QString& xml = QString(), float rate = 44100.f)
{
    auto* filter = dj::audio::FxFilterBase::CreateFilterInstance(QString::fromLatin1(name), rate, 2);
    std::unique_ptr<Filter> owned(static_cast<Filter*>(filter));
    if (!xml.isEmpty()) {
        const FilterElement f = parseFilter(xml);
        owned->LoadConfig(f.element);
    }
    return owned;
}

inline std::unique_ptr<dj::audio::FxFilterDelay> makeDelayFilter(const QString& xml = QString(), float rate = 44100.f)
{
    return makeFilter<dj::audio::FxFilterDelay>("Delay", xml, rate);
}

inline std::unique_ptr<dj::audio::FxFilterChorusFlanger> makeChorusFilter(const QString& xml = QString(),
                                                                          float rate = 44100.f)
{
    return makeFilter<dj::audio::FxFilterChorusFlanger>("ChorusFlanger", xml, rate);
}

struct StereoBlock {
    std::vector<float> left;
    std::vector<float> right;
};

inline StereoBlock noiseBlock(int frames, unsigned seed)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> dist(-0.5f, 0.5f);
    StereoBlock b{std::vector<float>(std::size_t(frames)), std::vector<float>(std::size_t(frames))};
    for (std::size_t n = 0; n < b.left.size(); ++n) {
        b.left[n] = dist(rng);
        b.right[n] = dist(rng);
    }
    return b;
}

// Processes frames from .. from + frames - 1 of `signal` in place.
inline int processPart(dj::audio::FxFilterBase& filter, StereoBlock& signal, int from, int frames)
{
    float* channels[2] = {signal.left.data() + from, signal.right.data() + from};
    return filter.Process(channels, channels, frames);
}

} // namespace effects_test
