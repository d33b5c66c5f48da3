#pragma once
// Drives a stretch engine the way the decks do: 128-frame blocks, the factors
// set before every block, input pulled from whole signals (zeros past their
// end), plus the signal measurements the stretch tests share.
#include "dsp/base/dsp_instance.h"
#include "dsp/base/dsp_result.h"
#include "dsp/timestretch/stretch_if.h"
#include "signal_tools.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

namespace orvane::test::timestretch {


constexpr int kBlock = 128;

class StretchDriver {
public:
    StretchDriver(float rate, int channels)
        : m_channels(channels)
    {
        m_result = dspCreateInstance(m_engine, kBlock, channels, rate, CStretchIf::kProcModeStandard);
        if (m_result != kDspOk) {
            return;
        }
        if (channels == 2) {
            m_engine->SetStereoInputMode(CStretchMCIf::kStereoSumDifference);
        }
        const int maxNeeded = m_engine->GetMaxFramesNeeded(0.1f, 1.0f);
        m_capacity = maxNeeded < 0 ? 65536 : maxNeeded;
        m_chunk.assign(channels, Signal(m_capacity, 0.0f));
        m_block.assign(channels, Signal(kBlock, 0.0f));
        restart();
    }
    StretchDriver(const StretchDriver&) = delete;
    StretchDriver& operator=(const StretchDriver&) = delete;

    int result() const { return m_result; }
    CStretchIf* engine() const { return m_engine.get(); }

    // Reset and the factor setting of 1.0 / 1.0 that always follows it.
    void restart()
    {
        m_engine->Reset();
        float stretch = 1.0f;
        m_engine->SetStretchQPitchFactor(stretch, 1.0f, false);
        m_consumed = 0;
    }

    // One block with the given factors (pitch quantised, written back).
    // Returns ProcessData's result; the block is appended to output.
    int block(const std::vector<Signal>& input, float stretch, float& pitch, std::vector<Signal>& output)
    {
        m_engine->SetStretchPitchQFactor(stretch, pitch, false);
        const int needed = m_engine->GetFramesNeeded();
        m_maxRequest = std::max(m_maxRequest, needed);
        const int n = std::min(needed, m_capacity);
        std::vector<float*> in(m_channels);
        std::vector<float*> out(m_channels);
        for (int c = 0; c < m_channels; ++c) {
            for (int i = 0; i < n; ++i) {
                const size_t pos = m_consumed + static_cast<size_t>(i);
                m_chunk[c][i] = pos < input[c].size() ? input[c][pos] : 0.0f;
            }
            in[c] = m_chunk[c].data();
            out[c] = m_block[c].data();
        }
        m_consumed += static_cast<size_t>(n);
        const int r = m_engine->ProcessData(in.data(), n, out.data());
        if (r == 0) {
            for (int c = 0; c < m_channels; ++c) {
                output[c].insert(output[c].end(), m_block[c].begin(), m_block[c].end());
            }
        }
        return r;
    }

    // Runs blocks until GetTimePos has reached the input length and `tail`
    // further frames are out. deliveredAtEnd: output frames delivered when
    // GetTimePos first reached the input length.
    std::vector<Signal> run(const std::vector<Signal>& input, float stretch, float& pitch, int64_t& deliveredAtEnd,
                            size_t tail = 0)
    {
        std::vector<Signal> output(m_channels);
        const auto length = static_cast<int64_t>(input[0].size());
        deliveredAtEnd = -1;
        for (int guard = 0; guard < 1000000; ++guard) {
            block(input, stretch, pitch, output);
            if (deliveredAtEnd < 0 && m_engine->GetTimePos() >= length) {
                deliveredAtEnd = static_cast<int64_t>(output[0].size());
            }
            if (deliveredAtEnd >= 0 && output[0].size() >= static_cast<size_t>(deliveredAtEnd) + tail) {
                break;
            }
        }
        return output;
    }

    size_t consumed() const { return m_consumed; }
    int maxRequest() const { return m_maxRequest; }

private:
    DspInstance<CStretchIf> m_engine;
    int m_result = -1;
    int m_channels;
    int m_capacity = 0;
    int m_maxRequest = 0;
    size_t m_consumed = 0;
    std::vector<Signal> m_chunk;
    std::vector<Signal> m_block;
};

inline Signal mix(const Signal& a, const Signal& b)
{
    Signal s(a);
    for (size_t i = 0; i < s.size() && i < b.size(); ++i) {
        s[i] += b[i];
    }
    return s;
}

// Magnitude of the Hann-windowed DFT of s[from, from + len) at a frequency in
// cycles per frame.
inline double windowedMagnitude(const Signal& s, size_t from, size_t len, double cyclesPerFrame)
{
    double re = 0.0;
    double im = 0.0;
    for (size_t i = 0; i < len; ++i) {
        const double w = 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * static_cast<double>(i) / static_cast<double>(len));
        const double ph = 2.0 * std::numbers::pi * cyclesPerFrame * static_cast<double>(i);
        re += w * s[from + i] * std::cos(ph);
        im += w * s[from + i] * std::sin(ph);
    }
    return std::hypot(re, im);
}

// Frequency (cycles per frame) of the strongest component within two bins of
// `guess`, for a window of len frames: the maximum of the main lobe, found by
// a golden-section search.
inline double peakFrequency(const Signal& s, size_t from, size_t len, double guess)
{
    const double bin = 1.0 / static_cast<double>(len);
    double lo = guess - 2.0 * bin;
    double hi = guess + 2.0 * bin;
    const double g = (std::sqrt(5.0) - 1.0) / 2.0;
    double a = hi - g * (hi - lo);
    double b = lo + g * (hi - lo);
    double fa = windowedMagnitude(s, from, len, a);
    double fb = windowedMagnitude(s, from, len, b);
    while (hi - lo > bin * 1e-4) {
        if (fa < fb) {
            lo = a;
            a = b;
            fa = fb;
            b = lo + g * (hi - lo);
            fb = windowedMagnitude(s, from, len, b);
        } else {
            hi = b;
            b = a;
            fb = fa;
            a = hi - g * (hi - lo);
            fa = windowedMagnitude(s, from, len, a);
        }
    }
    return 0.5 * (lo + hi);
}

inline double cents(double ratio)
{
    return 1200.0 * std::log2(ratio);
}

} // namespace orvane::test::timestretch
