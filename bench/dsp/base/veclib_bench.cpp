// Per-frame vector operations of the spectral engines (4096-point spectra).
#include "dsp/base/dsp_veclib.h"

#include <benchmark/benchmark.h>

#include <random>

namespace {

struct Buffers {
    explicit Buffers(int n)
    {
        // The vector library dispatcher is set up once per benchmark, before the buffers are
        // allocated and filled.
        dspVecLibDispatcher(-1);
        a = dspfMalloc(n);
        b = dspfMalloc(n);
        out = dspfMalloc(n);
        // A fixed seed makes every run time the same input values, uniform in [-20, 20].
        std::mt19937 rng(2);
        std::uniform_real_distribution<float> value(-20.0f, 20.0f);
        for (int i = 0; i < n; ++i) {
            a[i] = value(rng);
            b[i] = value(rng);
        }
    }
    ~Buffers()
    {
        dspfFree(a);
        dspfFree(b);
        dspfFree(out);
    }
    float* a;
    float* b;
    float* out;
};

void BM_PrincArg(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    Buffers buf(n);
    for (auto _ : state) {
        dspfPrincArg(buf.out, buf.a, n);
        // ClobberMemory makes the stores to the output count as observable, so the call under test
        // cannot be dropped as dead code.
        benchmark::ClobberMemory();
    }
}

void BM_CompPhase(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    Buffers buf(n);
    for (auto _ : state) {
        // The count is halved, so the n = 4096 floats are passed as 2048 complex values; the same
        // holds for the other complex calls below.
        dspfCompPhase(buf.out, buf.a, n / 2);
        benchmark::ClobberMemory();
    }
}

void BM_CompAbs(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    Buffers buf(n);
    for (auto _ : state) {
        dspfCompAbs(buf.out, buf.a, n / 2);
        benchmark::ClobberMemory();
    }
}

void BM_CompMul(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    Buffers buf(n);
    for (auto _ : state) {
        // In place: out is both an operand and the result, multiplied by b on each iteration.
        dspfCompMul_I(buf.out, buf.b, n / 2);
        benchmark::ClobberMemory();
    }
}

void BM_RealMulC(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    Buffers buf(n);
    for (auto _ : state) {
        // Scaling a by 1.0 in place leaves a unchanged, so every iteration works on the same
        // values.
        dspfRealMulC_I(buf.a, 1.0f, n);
        benchmark::ClobberMemory();
    }
}

} // namespace

// Each benchmark runs with n = 4096, the spectrum size.
BENCHMARK(BM_PrincArg)->Arg(4096);
BENCHMARK(BM_CompPhase)->Arg(4096);
BENCHMARK(BM_CompAbs)->Arg(4096);
BENCHMARK(BM_CompMul)->Arg(4096);
BENCHMARK(BM_RealMulC)->Arg(4096);
