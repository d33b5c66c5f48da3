// Phase vocoder at N = 4096: one hop (all five stages of every channel) for
// the input hops N/4, N/8 and N/64, and a factor change across a hop
// threshold on a running instance, as the stretch engine makes it on the
// audio thread.
#include "dsp/timestretch/phase_vocoder.h"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

namespace {

constexpr int kN = 4096;

class RunningVocoder {
public:
    RunningVocoder(int channels, int anaHop, int synHop)
        : m_channels(channels), m_in(channels), m_out(channels)
    {
        PVCreateInstance(&m_pv);
        PVInitInstance(m_pv, kN, synHop, anaHop, synHop, 1, 100.0f, channels);
        PVReset(m_pv);
        PVSetStretchFactor(m_pv, kN, synHop, anaHop, synHop,
                           static_cast<float>(synHop) / static_cast<float>(anaHop));
        std::mt19937 gen(5);
        std::uniform_real_distribution<float> dist(-0.5f, 0.5f);
        for (int c = 0; c < channels; ++c) {
            m_input.emplace_back(kN, 0.0f);
            m_output.emplace_back(kN, 0.0f);
            for (float& v : m_input.back()) {
                v = dist(gen);
            }
            m_in[c] = m_input[c].data();
            m_out[c] = m_output[c].data();
        }
        for (int h = 0; h < 2 * kN / anaHop; ++h) {
            hop();
        }
    }
    ~RunningVocoder() { PVDeleteInstance(m_pv); }
    RunningVocoder(const RunningVocoder&) = delete;
    RunningVocoder& operator=(const RunningVocoder&) = delete;

    void hop()
    {
        for (int step = 0; step < 5 * m_channels; ++step) {
            PVProcess(m_pv, m_in.data(), m_out.data(), step);
        }
    }
    void* instance() const { return m_pv; }

private:
    void* m_pv = nullptr;
    int m_channels;
    std::vector<std::vector<float>> m_input;
    std::vector<std::vector<float>> m_output;
    std::vector<float*> m_in;
    std::vector<float*> m_out;
};

// Arguments: input hop, output hop, channels. Items are channel hops.
void BM_VocoderHop(benchmark::State& state)
{
    const int anaHop = static_cast<int>(state.range(0));
    const int synHop = static_cast<int>(state.range(1));
    const int channels = static_cast<int>(state.range(2));
    RunningVocoder pv(channels, anaHop, synHop);
    for (auto _ : state) {
        pv.hop();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * channels);
}
BENCHMARK(BM_VocoderHop)
    ->ArgNames({"hop_in", "hop_out", "channels"})
    ->Args({kN / 4, kN / 4, 1})
    ->Args({kN / 4, kN / 4, 2})
    ->Args({kN / 8, kN / 4, 1})
    ->Args({kN / 8, kN / 4, 2})
    ->Args({kN / 64, 5 * kN / 64, 1})
    ->Args({kN / 64, 5 * kN / 64, 2})
    ->Unit(benchmark::kMicrosecond);

// Arguments: the two (input hop, output hop) pairs on either side of a
// threshold; every iteration crosses it once on a running stereo instance.
void BM_SetStretchFactorAcrossThreshold(benchmark::State& state)
{
    const int ana[2] = {static_cast<int>(state.range(0)), static_cast<int>(state.range(2))};
    const int syn[2] = {static_cast<int>(state.range(1)), static_cast<int>(state.range(3))};
    RunningVocoder pv(2, ana[0], syn[0]);
    int side = 0;
    for (auto _ : state) {
        side ^= 1;
        PVSetStretchFactor(pv.instance(), kN, syn[side], ana[side], syn[side],
                           static_cast<float>(syn[side]) / static_cast<float>(ana[side]));
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_SetStretchFactorAcrossThreshold)
    ->ArgNames({"in_a", "out_a", "in_b", "out_b"})
    ->Args({kN / 4, 1536, kN / 8, 792})      // factor 1.5 / 1.55
    ->Args({kN / 8, 1126, kN / 16, 576})     // 2.2 / 2.25
    ->Args({kN / 32, 537, kN / 64, 272})     // 4.2 / 4.25
    ->Unit(benchmark::kMicrosecond);

} // namespace
