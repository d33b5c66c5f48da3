#pragma once
// Drives a phase vocoder the way the stretch engine does: priming hops that
// only fill the analysis history, then one hop after the other (steps
// 0 .. 5 Q - 1), input taken from whole signals. Output frame o corresponds to
// input frame (o - N/2) / stretch.
#include "dsp/base/dsp_veclib.h"
#include "dsp/timestretch/phase_vocoder.h"
#include "dsp/timestretch/phase_vocoder_data.h"
#include "signal_tools.h"

#include <vector>

namespace orvane::test::timestretch {


class VocoderDriver {
public:
    VocoderDriver(int N, int channels, int anaHop, int synHop)
        : m_N(N), m_channels(channels)
    {
        PVCreateInstance(&m_pv);
        m_ok = PVInitInstance(m_pv, N, synHop, anaHop, synHop, 1,
                              100.0f * static_cast<float>(synHop) / static_cast<float>(anaHop),
                              channels) == 0;
        PVReset(m_pv);
        setHops(anaHop, synHop);
    }
    ~VocoderDriver() { PVDeleteInstance(m_pv); }
    VocoderDriver(const VocoderDriver&) = delete;
    VocoderDriver& operator=(const VocoderDriver&) = delete;

    bool ok() const { return m_ok; }
    stPVData* data() const { return static_cast<stPVData*>(m_pv); }
    void* instance() const { return m_pv; }

    void setHops(int anaHop, int synHop)
    {
        m_anaHop = anaHop;
        m_synHop = synHop;
        PVSetStretchFactor(m_pv, m_N, synHop, anaHop, synHop,
                           static_cast<float>(synHop) / static_cast<float>(anaHop));
    }

    // Feeds the next input hop (zeros past the end of the signals) and
    // appends one output hop per channel. The first call primes first.
    void hop(const std::vector<Signal>& input, std::vector<Signal>& output)
    {
        if (m_priming) {
            for (int p = 0; p < (m_N / m_anaHop) / 2 - 1; ++p) {
                nextChunk(input);
                for (int c = 0; c < m_channels; ++c) {
                    PVProcess(m_pv, m_in.data(), nullptr, -1 - c);
                }
            }
            m_priming = false;
        }
        nextChunk(input);
        std::vector<Signal> hopOut(m_channels, Signal(m_synHop, 0.0f));
        std::vector<float*> out(m_channels);
        for (int c = 0; c < m_channels; ++c) {
            out[c] = hopOut[c].data();
        }
        for (int step = 0; step < 5 * m_channels; ++step) {
            PVProcess(m_pv, m_in.data(), out.data(), step);
        }
        for (int c = 0; c < m_channels; ++c) {
            output[c].insert(output[c].end(), hopOut[c].begin(), hopOut[c].end());
        }
    }

    // Runs hops until every channel holds at least frames output frames.
    std::vector<Signal> run(const std::vector<Signal>& input, size_t frames)
    {
        std::vector<Signal> output(m_channels);
        while (output[0].size() < frames) {
            hop(input, output);
        }
        return output;
    }

    int latency() const { return m_N / 2; }

private:
    void nextChunk(const std::vector<Signal>& input)
    {
        m_chunk.assign(m_channels, Signal(m_anaHop, 0.0f));
        m_in.assign(m_channels, nullptr);
        for (int c = 0; c < m_channels; ++c) {
            for (int i = 0; i < m_anaHop; ++i) {
                const size_t pos = m_consumed + static_cast<size_t>(i);
                m_chunk[c][i] = pos < input[c].size() ? input[c][pos] : 0.0f;
            }
            m_in[c] = m_chunk[c].data();
        }
        m_consumed += static_cast<size_t>(m_anaHop);
    }

    void* m_pv = nullptr;
    int m_N;
    int m_channels;
    int m_anaHop = 0;
    int m_synHop = 0;
    size_t m_consumed = 0;
    bool m_priming = true;
    bool m_ok = false;
    std::vector<Signal> m_chunk;
    std::vector<float*> m_in;
};

} // namespace orvane::test::timestretch
