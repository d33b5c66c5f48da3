// The output limiter as the decks and the master mixer run it: the
// "PostFiltering" effect of the deck and master documents (always on, one
// Dynamics filter in limiter mode, -0.1 dB, 1 ms attack, 1.5 s release) on a
// decoding stream of the no-sound device keeps a +6 dB sine at or below full
// scale once it has faded in.
#include "audio/effects/c_audio_effect_chain.h"
#include "audio/effects/config_document.h"
#include "audio/effects/effect_chain_fixture.h"
#include "platform/sound/handle_owner.h"
#include "platform/sound/sound.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

using dj::audio::CAudioEffectChain;

namespace {

struct SineSource {
    long long frame = 0;
};

snd::ProcResult loudSine(snd::Handle, void* buffer, std::uint32_t bytes, void* user)
{
    auto* source = static_cast<SineSource*>(user);
    auto* out = static_cast<float*>(buffer);
    for (std::uint32_t i = 0; i < bytes / 8; ++i, ++source->frame) {
        const float v = 2.f * float(std::sin(2.0 * std::numbers::pi * 997.0 * double(source->frame) / 44100.0));
        out[2 * i] = v;
        out[2 * i + 1] = -v;
    }
    return {bytes, false};
}

void expectLimited(const char* document, int priority)
{
    SCOPED_TRACE(document);
    snd::deviceSet(snd::kNoSoundDevice);
    std::unique_ptr<CAudioEffectChain> effect(dj::audio::createEffectFromDocument(
        QString::fromLatin1(document), QStringLiteral("PostFiltering"), priority,
        dj::audio::kPostFilteringXmlFailure));
    ASSERT_NE(effect, nullptr);
    ASSERT_EQ(effect->getFilterList().size(), 1);
    SineSource source;
    const snd::HandleOwner stream(snd::streamCreate(44100, 2, snd::kFloat | snd::kDecode, &loudSine, &source));
    effect->SetChannel(stream.get());
    std::vector<float> out(2 * 4410);
    float peak = 0.f;
    for (int block = 0; block < 30; ++block) { // 3 s: 1 s of fade-in, then steady
        ASSERT_EQ(snd::channelGetData(stream.get(), out.data(), std::uint32_t(out.size() * 4)),
                  std::int64_t(out.size() * 4));
        if (block >= 12) {
            for (float v : out) {
                peak = std::max(peak, std::fabs(v));
            }
        }
    }
    effect->SetChannel(0);
    EXPECT_LE(peak, 1.f);
    EXPECT_GT(peak, 0.9f);
}

TEST(PostFilteringStream, TheDeckAndMasterLimitersKeepALoudSineAtFullScale)
{
    expectLimited(dj::audio::kPostFilteringDocument, -5);
    expectLimited(dj::audio::kMasterLimiterDocument, -10002);
}

} // namespace
