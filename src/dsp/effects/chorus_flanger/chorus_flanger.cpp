/*
 * Runs the chorus/flanger engine on planar buffers, with one oscillator and one delay line per
 * channel. The oscillator sweeps the read tap between kDelay and kDelay + kModulationRange
 * seconds. The value read there is fed back through a low-pass and gain, summed with the input and
 * written into the line, with cross-feedback between channels. Two unbypassed channels go through
 * processStereo, which copies the line state into locals, works in chunks with taps from sweepTaps
 * and writes the state back. Every other case goes sample by sample through processSample or
 * feedBypassed and PushCrossFed, so both paths must leave the same line state for each other.
 */
#include "dsp/effects/chorus_flanger/chorus_flanger.h"

#include <algorithm>

namespace fxChorusFlanger {

constexpr float kSqrtHalf = 0.70710677f;

// One row per preset and one column per parameter, in enum order. SetPreset passes every value
// through SetParam, so each row must lie within kaafParamRange.
const float kaafDefParameters[CChorusFlangerIf::kNumOfPresets][CChorusFlangerIf::kNumOfParameters] = {
    {0.002f, 1.5f, 0.002f, 0.f, kSqrtHalf, 1.f, 0.f, 0.f, 1.f},
    {0.002f, 1.5f, 0.002f, -kSqrtHalf, 1.f, kSqrtHalf, 0.5f, 0.f, 1.f},
    {0.002f, 0.2f, 0.f, 0.f, kSqrtHalf, kSqrtHalf, 0.f, 0.f, 1.f},
    {0.005f, 0.1f, 0.f, kSqrtHalf, kSqrtHalf, kSqrtHalf, 0.3f, 0.f, 1.f},
    {0.003f, 3.f, 0.f, 0.f, 1.f, 0.f, 0.f, 0.f, 1.f},
};

namespace {

struct ChorusRange {
    float min;
    float max;
};
// Bounds are included.
constexpr ChorusRange kaafParamRange[CChorusFlangerIf::kNumOfParameters] = {
    {0.f, 0.1f}, {0.f, 20.f}, {0.f, 0.15f}, {-0.9999f, 0.9999f}, {0.f, 1.f},
    {0.f, 1.f},  {0.f, 0.9999f}, {0.f, 1.f}, {0.f, 1.f},
};
// The delay line length in seconds, handed to the lines' Create.
constexpr float kLineSeconds = 0.25f;
// The amplitude of the noise added to the input while the noise flag is on.
constexpr float kChorusNoiseScale = 1e-20f;
// The extra delay while the noise flag is on, seconds.
constexpr float kNoiseDelay = 0.000001f;

} // namespace

CChorusFlanger::CChorusFlanger(float sampleRate, int channels)
    : m_fSampleRate(sampleRate)
    , m_iChannels(channels)
{
    // If either Create fails, m_bComplete stays false and no preset or flags are set.
    if (!m_lfos.Create(channels, sampleRate, kFxLfoSine) || !m_lines.Create(channels, sampleRate, kLineSeconds)) {
        return;
    }
    fxpack::FillNoiseTable(m_afNoise, fxpack::kNoiseTableLength, kChorusNoiseScale);
    m_bComplete = true;
    // The lines come zeroed from Create, untouched: only the oscillators
    // start over (clearing the lines would make all their pages resident).
    m_lfos.Reset();
    SetBypass(false);
    SetAddDenormalNoise(true);
    // SetPreset also sets the oscillator frequency (through SetParam) and the oscillator type.
    SetPreset(kDefaultChorus);
}

int CChorusFlanger::Process(float** in, float** out, int frames)
{
    // The chunked path is only for exactly two channels that are not bypassed.
    if (m_iChannels == 2 && !m_bBypass) {
        processStereo(in, out, frames);
        return kOk;
    }
    for (int i = 0; i < frames; ++i) {
        // The index is masked, so the table length must be a power of two. The index starts from 0
        // on every call.
        const float noise = m_bAddNoise ? m_afNoise[i & (fxpack::kNoiseTableLength - 1)] : 0.f;
        if (m_bBypass) {
            feedBypassed(in, i, noise);
        } else {
            processSample(in, out, i, noise);
        }
        // This runs after every channel has its sum for the frame, also while bypassed;
        // processStereo does the same cross-fed write inline.
        m_lines.PushCrossFed(m_afParam[kCrossFeedback]);
    }
    // The bypassed output is copied only after the lines have been fed, and only where the input
    // and output arrays differ.
    if (m_bBypass && frames > 0) {
        for (int j = 0; j < m_iChannels; ++j) {
            if (in[j] != out[j]) {
                std::copy(in[j], in[j] + frames, out[j]);
            }
        }
    }
    return kOk;
}

void CChorusFlanger::processSample(float** in, float** out, int i, float noise)
{
    const float* p = m_afParam;
    for (int j = 0; j < m_iChannels; ++j) {
        const float l = m_lfos[j].GetVal();
        // The oscillator's -1..1 maps to 0..1 of the range. For example, l = 0 with a range of
        // 0.002 and a delay of 0.002 gives 0.003 s.
        float seconds = ((l + 1.f) * 0.5f) * p[kModulationRange] + p[kDelay];
        if (m_bAddNoise) {
            seconds = seconds + kNoiseDelay;
        }
        // The tap is in samples plus one: 0.003 s at 44100 Hz gives 133.3.
        const float w = m_lines.Line(j).Read(seconds * m_fSampleRate + 1.f);
        const float feedback = m_lines.Feed(j, w, p[kLowPass], p[kFeedback]);
        const float x = in[j][i];
        const float sum = (m_bAddNoise ? x + noise : x) + feedback;
        m_lines.SetSum(j, sum);
        // This is x + amount*(wet - x): an amount of 0 gives the dry input, and 1 gives
        // w*feedforward + sum*blend.
        out[j][i] = ((w * p[kFeedforward] + sum * p[kBlend]) - x) * p[kAmount] + x;
    }
}

void CChorusFlanger::sweepTaps(float (*taps)[kStereoChunk], int n, fxpack::CSineLFO* sine0, fxpack::CSineLFO* sine1)
{
    // The sine path steps both recursions inline; any other oscillator type is asked frame by
    // frame.
    if (sine0 != nullptr && sine1 != nullptr) {
        // The two recursions side by side: each waits on its own chain.
        fxpack::CSineLFO::Recursion r0 = sine0->GetRecursion();
        fxpack::CSineLFO::Recursion r1 = sine1->GetRecursion();
        for (int i = 0; i < n; ++i) {
            taps[0][i] = r0.Step();
            taps[1][i] = r1.Step();
        }
        // The advanced recursions are stored back, so the next call continues the sweep.
        sine0->Store(r0);
        sine1->Store(r1);
    } else {
        for (int c = 0; c < 2; ++c) {
            fxpack::CLFO& lfo = m_lfos[c];
            for (int i = 0; i < n; ++i) {
                taps[c][i] = lfo.GetVal();
            }
        }
    }
    for (int c = 0; c < 2; ++c) {
        limitTaps(c, taps[c], n);
    }
}

void CChorusFlanger::limitTaps(int channel, float* taps, int n)
{
    const float range = m_afParam[kModulationRange];
    const float delay = m_afParam[kDelay];
    const float rate = m_fSampleRate;
    const float longest = m_lines.Line(channel).LongestTap();
    for (int i = 0; i < n; ++i) {
        float seconds = ((taps[i] + 1.f) * 0.5f) * range + delay;
        if (m_bAddNoise) {
            seconds = seconds + kNoiseDelay;
        }
        const float tap = seconds * rate + 1.f;
        // The tap is clamped to the longest tap, so the read stays inside the ring.
        taps[i] = tap > longest ? longest : tap;
    }
}

void CChorusFlanger::processStereo(float** in, float** out, int frames)
{
    struct Lane {
        CRingBuffer<float>* ring;
        float* data;
        int mask;
        // With mask = capacity - 1, adding this and masking moves the write index back by one
        // slot.
        int down; // capacity - 1: one step down the ring
        int write;
        float feedback;
        float sum;
        float last;
    };
    Lane lane[2];
    for (int c = 0; c < 2; ++c) {
        CRingBuffer<float>& ring = m_lines.Line(c).Ring();
        // The ring and feedback state are copied into locals for the loop and written back at the
        // end.
        lane[c] = {&ring,
                   ring.m_pData,
                   ring.m_iMask,
                   ring.m_iCapacity - 1,
                   ring.m_iWriteIdx,
                   m_lines.FeedbackOf(c),
                   m_lines.SumOf(c),
                   m_lines.Line(c).GetLastOutput()};
    }
    const float* p = m_afParam;
    const float lowPass = p[kLowPass];
    const float gain = p[kFeedback];
    const float feedforward = p[kFeedforward];
    const float blend = p[kBlend];
    const float amount = p[kAmount];
    const float cross = p[kCrossFeedback];
    const float own = 1.f - cross;
    const bool noiseOn = m_bAddNoise;
    // The oscillators' kind is looked up once per call, not per chunk.
    auto* sine0 = dynamic_cast<fxpack::CSineLFO*>(&m_lfos[0]);
    auto* sine1 = dynamic_cast<fxpack::CSineLFO*>(&m_lfos[1]);
    float taps[2][kStereoChunk];
    for (int start = 0; start < frames; start += kStereoChunk) {
        const int n = std::min(kStereoChunk, frames - start);
        sweepTaps(taps, n, sine0, sine1);
        for (int i = 0; i < n; ++i) {
            const int frame = start + i;
            const float noise = noiseOn ? m_afNoise[frame & (fxpack::kNoiseTableLength - 1)] : 0.f;
            for (int c = 0; c < 2; ++c) {
                Lane& l = lane[c];
                const float tap = taps[c][i];
                // Taps are at least 1, so truncation is the floor. For example, 133.3 reads
                // 0.7*data[write+133] + 0.3*data[write+134].
                const int k = static_cast<int>(tap);
                const float f = tap - static_cast<float>(k);
                const float w = (1.f - f) * l.data[(l.write + k) & l.mask] + f * l.data[(l.write + k + 1) & l.mask];
                l.last = w;
                // A one-pole low-pass on the read value, then the feedback gain; a lowPass of 0
                // passes w unfiltered.
                l.feedback = ((l.feedback - w) * lowPass + w) * gain;
                const float x = in[c][frame];
                l.sum = (noiseOn ? x + noise : x) + l.feedback;
                out[c][frame] = ((w * feedforward + l.sum * blend) - x) * amount + x;
            }
            // Both sums for this frame are final before either line is written, so each line gets
            // own*its sum + cross*the other's.
            lane[0].data[lane[0].write] = own * lane[0].sum + cross * lane[1].sum;
            lane[1].data[lane[1].write] = own * lane[1].sum + cross * lane[0].sum;
            for (Lane& l : lane) {
                l.write = (l.write + l.down) & l.mask;
            }
        }
    }
    for (int c = 0; c < 2 && frames > 0; ++c) {
        // The slot one above the write index is the one the last frame wrote.
        lane[c].ring->m_iPrevIdx = (lane[c].write + 1) & lane[c].mask; // where the last push wrote
        lane[c].ring->m_iWriteIdx = lane[c].write;
        m_lines.FeedbackOf(c) = lane[c].feedback;
        m_lines.SumOf(c) = lane[c].sum;
        m_lines.Line(c).SetLastOutput(lane[c].last);
    }
}

void CChorusFlanger::feedBypassed(float** in, int i, float noise)
{
    // The oscillators stand still; the lines get the unmodulated feedback.
    const float* p = m_afParam;
    // While bypassed the tap sits at kDelay without modulation, and the oscillators do not
    // advance.
    const float plainTap = p[kDelay] * m_fSampleRate + 1.f;
    for (int j = 0; j < m_iChannels; ++j) {
        const float v = m_lines.Line(j).Read(plainTap);
        const float feedback = m_lines.Feed(j, v, p[kLowPass], p[kFeedback]);
        const float x = in[j][i];
        m_lines.SetSum(j, (m_bAddNoise ? x + noise : x) + feedback);
    }
}

int CChorusFlanger::SetPreset(ChFlPreset_t preset)
{
    if (preset < 0 || preset >= kNumOfPresets) {
        return kBadArgument;
    }
    m_ePreset = preset;
    for (int p = 0; p < kNumOfParameters; ++p) {
        SetParam(ChFlParameter_t(p), kaafDefParameters[preset][p]);
    }
    // Every preset sets the oscillators to a sine at kFxPhase90 between channels.
    m_lfos.SetPhaseOffset(kFxPhase90);
    SetLfoType(kFxLfoSine);
    SetLfoPhaseBetweenChannels(kFxPhase90);
    return kOk;
}

// A type change passes the current modulation frequency along.
int CChorusFlanger::SetLfoType(fxLfoType_t type) { return m_lfos.SetType(type, m_afParam[kModulationFreq]); }

int CChorusFlanger::SetLfoPhaseBetweenChannels(fxPhaseOffsetBetweenChannels_t offset)
{
    return m_lfos.SetPhaseOffset(offset);
}

int CChorusFlanger::SetParam(ChFlParameter_t parameter, float value)
{
    if (parameter < 0 || parameter >= kNumOfParameters) {
        return kBadArgument;
    }
    // Written so that a NaN is refused too.
    if (!(value >= kaafParamRange[parameter].min && value <= kaafParamRange[parameter].max)) {
        return kBadArgument;
    }
    m_afParam[parameter] = value;
    // The oscillators follow every accepted frequency change.
    if (parameter == kModulationFreq) {
        m_lfos.SetFreq(value);
    }
    return kOk;
}

float CChorusFlanger::GetParam(ChFlParameter_t parameter) const
{
    return parameter >= 0 && parameter < kNumOfParameters ? m_afParam[parameter] : 0.f;
}

int CChorusFlanger::SetAddDenormalNoise(bool add)
{
    m_bAddNoise = add;
    return kOk;
}

int CChorusFlanger::SetBypass(bool bypass)
{
    m_bBypass = bypass;
    return kOk;
}

// Unlike the constructor, Reset clears the lines as well as the oscillators.
int CChorusFlanger::Reset()
{
    m_lfos.Reset();
    m_lines.Reset();
    return kOk;
}

} // namespace fxChorusFlanger
