#pragma once
// The per-channel delay lines of the delay and chorus/flanger engines with
// their feedback memory and cross feedback: per channel one fractional delay
// line, the low-passed and scaled feedback value, and the channel sum (input,
// noise and feedback) that the line receives. In each sample period the
// engine reads every line and sets every sum, then PushCrossFed writes them:
// channel j receives (1 - cross) x its own sum + cross x its partner's, the
// partner being j with its lowest bit flipped, limited to the last channel.
#include "dsp/effects/common/frac_delay.h"

namespace fxpack {

class CFeedbackLines {
public:
    CFeedbackLines() = default;
    ~CFeedbackLines();
    CFeedbackLines(const CFeedbackLines&) = delete;
    CFeedbackLines& operator=(const CFeedbackLines&) = delete;

    // One line per channel for maxDelaySeconds at sampleRate; false without
    // memory (nothing is then kept).
    bool Create(int channels, float sampleRate, float maxDelaySeconds);

    CFracDelay& Line(int channel) { return *m_pChannel[channel].line; }
    // The feedback step: y = ((y - v) x lowPass + v) x gain, i.e.
    // gain x (lowPass x y_previous + (1 - lowPass) x v); returns y.
    float Feed(int channel, float v, float lowPass, float gain)
    {
        float& y = m_pChannel[channel].feedback;
        y = ((y - v) * lowPass + v) * gain;
        return y;
    }
    void SetSum(int channel, float sum) { m_pChannel[channel].sum = sum; }
    // The feedback memory and the sum of a channel, for owners that run the
    // lines in locals over a block and store them back after it.
    float& FeedbackOf(int channel) { return m_pChannel[channel].feedback; }
    float& SumOf(int channel) { return m_pChannel[channel].sum; }
    void PushCrossFed(float cross)
    {
        const float own = 1.f - cross;
        for (int j = 0; j < m_iChannels; ++j) {
            const int partner = (j ^ 1) < m_iChannels ? (j ^ 1) : m_iChannels - 1;
            m_pChannel[j].line->Push(own * m_pChannel[j].sum + cross * m_pChannel[partner].sum);
        }
    }
    // Silent lines, feedback values and sums 0.
    void Reset();

private:
    struct Channel {
        CFracDelay* line;
        float feedback;
        float sum;
    };
    void release();

    Channel* m_pChannel = nullptr;
    int m_iChannels = 0;
};

} // namespace fxpack
