#pragma once
// Test filters and a stream fixture for the effect chain tests: the chain
// runs as a DSP on a decoding stream, so each read of the stream runs the
// callback in the reading thread.
#include "app/base/app_settings.h"
#include "audio/effects/c_audio_effect_chain.h"
#include "audio/effects/fx_filter_base.h"
#include "platform/sound/handle_owner.h"
#include "platform/sound/sound.h"

#include <QDomDocument>
#include <QDomElement>

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <vector>

namespace effect_chain_test {

// A filter made here: `Zero` writes silence, `AddHalf` adds 0.5. Effect
// parameter i + 1 maps to its parameter i + 1 on a 0 .. 1000 row, so the
// values the chain passes arrive as they are (whole numbers).
class TestFilter : public dj::audio::FxFilterBase {
public:
    enum class Mode { Zero, AddHalf };
    explicit TestFilter(Mode m) : FxFilterBase(44100.f, 2), mode(m)
    {
        values.fill(500.f);
        for (int i = 0; i < 6; ++i) {
            rows[std::size_t(i)] = {i, 0.f, 500.f, 1000.f, true, false};
            updateParamMap(i + 1, i + 1);
        }
    }
    void SaveConfig(QDomElement&) override {}
    void LoadConfig(QDomElement const&) override {}
    QWidget* GetSettingsUi(QWidget*) override { return nullptr; }
    QString filterIDString() const override { return QStringLiteral("Test"); }
    dj::audio::FxFilterBaseType_enum filterID() const override { return dj::audio::ParamEQ; }
    bool SetSampleRate(int) override { return true; }
    void effectWasTurnedOff() override
    {
        ++turnedOff;
        FxFilterBase::effectWasTurnedOff();
    }

    std::array<float, 6> values{};
    std::atomic<int> setCalls{0};
    std::atomic<int> turnedOff{0};

protected:
    bool hasEngineLocked() const override { return true; }
    int processLocked(float** in, float** out, int frames) override
    {
        for (int c = 0; c < 2; ++c)
            for (int k = 0; k < frames; ++k)
                out[c][k] = mode == Mode::Zero ? 0.f : in[c][k] + 0.5f;
        return 0;
    }
    float paramLocked(int index) const override { return values[std::size_t(index)]; }
    int setParamLocked(int index, float value) override
    {
        values[std::size_t(index)] = value;
        ++setCalls;
        return 0;
    }
    int setBypassLocked(bool) override { return 0; }
    bool bypassLocked() const override { return false; }
    int resetLocked() override { return 0; }
    dj::audio::FxFilterMinMaxRow* rangeRow(int index) override
    {
        return index >= 0 && index < 6 ? &rows[std::size_t(index)] : nullptr;
    }

private:
    Mode mode;
    std::array<dj::audio::FxFilterMinMaxRow, 6> rows{};
};

// A stereo decoding stream of a constant level (1.0 by default).
class ChainStreamTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        snd::deviceSet(snd::kNoSoundDevice);
        savedRate = dj::global_settings.sound_params.get().sample_rate;
    }
    void TearDown() override
    {
        streams.clear();
        setOutputRate(savedRate);
    }
    static void setOutputRate(int rate)
    {
        dj::global_settings.sound_params.update([rate](dj::cfg_sound_params& p) { p.sample_rate = rate; });
    }
    static snd::ProcResult constant(snd::Handle, void* buffer, std::uint32_t bytes, void* user)
    {
        auto* out = static_cast<float*>(buffer);
        for (std::uint32_t i = 0; i < bytes / 4; ++i)
            out[i] = *static_cast<float*>(user);
        return {bytes, false};
    }
    snd::Handle makeStream()
    {
        const snd::Handle h = snd::streamCreate(44100, 2, snd::kFloat | snd::kDecode, &constant, &level);
        streams.emplace_back(h);
        return h;
    }
    // Reads `frames` stereo frames into `out` (resized by the caller).
    static void read(snd::Handle h, std::vector<float>& out)
    {
        ASSERT_EQ(snd::channelGetData(h, out.data(), std::uint32_t(out.size() * 4)),
                  std::int64_t(out.size() * 4));
    }

    float level = 1.0f;
    int savedRate = 44100;
    std::vector<snd::HandleOwner> streams;
};

inline QDomElement parseElement(QDomDocument& document, const QString& xml)
{
    document.setContent(xml);
    return document.documentElement();
}

inline QString savedEffect(dj::audio::CAudioEffectChain& effect)
{
    QDomDocument document;
    QDomElement root = document.createElement(QStringLiteral("effects"));
    document.appendChild(root);
    effect.SaveConfig(root);
    return document.toString(-1);
}

} // namespace effect_chain_test
