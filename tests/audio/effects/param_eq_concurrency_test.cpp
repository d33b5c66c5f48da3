// A ParamEQ filter shared by three threads, as the audio thread, the editor
// and the engine share a deck's filter: one processes blocks and moves the
// effect parameters, one changes mappings, rows and the sample rate, one
// duplicates it. Run under ThreadSanitizer (scripts/tsan.sh) this shows the
// filter's state is only touched under its mutex or through atomics.
#include "audio/effects/filter_fixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

using dj::audio::FxFilterBase;
using namespace effects_test;

namespace {

TEST(ParamEqConcurrency, ProcessEditAndDuplicateAtOnce)
{
    auto eq = makeEqFilter();
    loadEqFilter(*eq, R"(<filter eq-type="9"><paramFC value="1000" mappings="2"/><paramQ value="1"/>)"
                      R"(<paramGain value="0" min="-24" max="12" mappings="1"/></filter>)");
    std::atomic<bool> done{false};

    std::thread audio([&] {
        std::vector<float> l(441, 0.2f), r(441, -0.2f);
        float* channels[2] = {l.data(), r.data()};
        for (int block = 0; block < 3000; ++block) {
            eq->SetEffectParam(0, float(block % 1000));
            eq->SetEffectParam(1, float((block * 7) % 1000));
            eq->Process(channels, channels, 441);
        }
        done = true;
    });
    std::thread editor([&] {
        for (int i = 0; !done; ++i) {
            eq->receiveParam1MappingChanged(i % 3);
            eq->receiveParam3Changed(float(i % 20) - 10.f, -24.f, float(i % 12), 0);
            eq->SetSampleRate(i % 2 ? 48000 : 44100);
            eq->receiveEQTypeChanged(i % 13);
            eq->receiveEnableFilter(i % 5 != 0);
        }
    });
    std::thread engine([&] {
        while (!done) {
            std::unique_ptr<FxFilterBase> copy(FxFilterBase::DuplicateFilterInstance(eq.get()));
            ASSERT_NE(copy, nullptr);
            (void)savedText(*copy);
        }
    });
    audio.join();
    editor.join();
    engine.join();
    EXPECT_EQ(eq->getChannels(), 2);
}

} // namespace
