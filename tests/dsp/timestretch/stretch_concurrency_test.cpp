// The position readers of another thread (the engine thread's position
// queries) while the mixing thread runs the engine and changes its factors.
#include "stretch_driver.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <set>
#include <thread>
#include <vector>

using orvane::test::timestretch::Signal;
using orvane::test::timestretch::StretchDriver;

TEST(StretchConcurrency, ReadersOnlySeeValuesTheEnginePublished)
{
    StretchDriver d(44100.f, 2);
    ASSERT_EQ(d.result(), kDspOk);
    CStretchIf* engine = d.engine();

    constexpr size_t kMaxReads = 1 << 20;
    std::vector<int64_t> seenPos;
    std::vector<int> seenBuffered;
    seenPos.reserve(kMaxReads);
    seenBuffered.reserve(kMaxReads);
    std::atomic<bool> done{false};
    std::thread reader([&] {
        while (!done.load(std::memory_order_acquire) && seenPos.size() < kMaxReads) {
            seenPos.push_back(engine->GetTimePos());
            seenBuffered.push_back(engine->GetFramesBuffered());
        }
    });

    // Every value the engine can have published: the state after each call.
    std::set<int64_t> published{engine->GetTimePos()};
    std::set<int> publishedBuffered{engine->GetFramesBuffered()};
    const size_t length = 3 * 44100;
    std::vector<Signal> input = {orvane::test::timestretch::noise(length, 21, 0.5f), orvane::test::timestretch::noise(length, 22, 0.5f)};
    std::vector<Signal> output(2);
    const float stretches[] = {1.0f, 1.25f, 0.8f, 2.0f};
    for (int b = 0; b < 2000; ++b) {
        const float stretch = stretches[(b / 250) % 4];
        float pitch = b % 700 < 350 ? 1.0f : 1.2f;
        // What block() does, with the state recorded after each call.
        engine->SetStretchPitchQFactor(stretch, pitch, false);
        published.insert(engine->GetTimePos());
        publishedBuffered.insert(engine->GetFramesBuffered());
        d.block(input, stretch, pitch, output);
        published.insert(engine->GetTimePos());
        publishedBuffered.insert(engine->GetFramesBuffered());
    }
    done.store(true, std::memory_order_release);
    reader.join();

    ASSERT_FALSE(seenPos.empty());
    for (size_t i = 0; i < seenPos.size(); ++i) {
        ASSERT_EQ(published.count(seenPos[i]), 1u) << seenPos[i];
        ASSERT_EQ(publishedBuffered.count(seenBuffered[i]), 1u) << seenBuffered[i];
    }
    EXPECT_EQ(output[0].size(), 2000u * orvane::test::timestretch::kBlock);
}
