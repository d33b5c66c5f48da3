// Our FFT (packed layout, through the table) against FFTW called directly
// with the same transform kind (real-to-complex / complex-to-real), planner
// flags (FFTW_ESTIMATE) and array alignment (FFTW's own allocator). The
// overhead ratio is time(ours) / time(direct) for the same size.
#include "dsp/base/dsp_fft.h"
#include "dsp/base/dsp_veclib.h"

#include <benchmark/benchmark.h>
#include <fftw3.h>

#include <cstring>
#include <random>
#include <vector>

namespace {

// Seeds the generator with 1, so every benchmark and every run transforms the same values, drawn
// uniformly from -1 to 1.
std::vector<float> noise(int n)
{
    std::mt19937 rng(1);
    std::uniform_real_distribution<float> value(-1.0f, 1.0f);
    std::vector<float> v(n);
    for (auto& x : v) {
        x = value(rng);
    }
    return v;
}

void forwardOurs(benchmark::State& state, CdspfFFT_If::_Fft_Windows_ window)
{
    const int n = static_cast<int>(state.range(0));
    dspVecLibDispatcher(-1);
    CdspfFFT_If* fft = nullptr;
    dspfFFTCreateInstance(fft, n, 1, window);
    // Both buffers hold n floats: in the packed layout the forward output of n real samples fits
    // in the same n floats as its input.
    float* in = dspfMalloc(n);
    float* out = dspfMalloc(n);
    const auto x = noise(n);
    std::copy(x.begin(), x.end(), in);
    // The input is filled once and never changes, so each iteration repeats the same transform;
    // DoNotOptimize and ClobberMemory keep the compiler from dropping or hoisting the call.
    for (auto _ : state) {
        fft->dspfFFT(out, in);
        benchmark::DoNotOptimize(out);
        benchmark::ClobberMemory();
    }
    dspfFree(in);
    dspfFree(out);
    dspfFFTDestroyInstance(fft);
}

void BM_FftForward_Ours(benchmark::State& state)
{
    forwardOurs(state, CdspfFFT_If::kWindowRectangular);
}

void BM_FftForward_FftwDirect(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    float* in = fftwf_alloc_real(static_cast<size_t>(n));
    // A real-to-complex transform of n samples gives n/2 + 1 complex bins, for example 2049 for n
    // = 4096.
    fftwf_complex* out = fftwf_alloc_complex(static_cast<size_t>(n / 2 + 1));
    fftwf_plan plan = fftwf_plan_dft_r2c_1d(n, in, out, FFTW_ESTIMATE);
    const auto x = noise(n);
    // Filled after planning, so the input holds the noise whatever the planner does to the array.
    std::copy(x.begin(), x.end(), in);
    for (auto _ : state) {
        fftwf_execute(plan);
        benchmark::DoNotOptimize(out);
        benchmark::ClobberMemory();
    }
    fftwf_destroy_plan(plan);
    fftwf_free(in);
    fftwf_free(out);
}

void BM_FftInverse_Ours(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    dspVecLibDispatcher(-1);
    CdspfFFT_If* fft = nullptr;
    dspfFFTCreateInstance(fft, n, 1, CdspfFFT_If::kWindowRectangular);
    float* spectrum = dspfMalloc(n);
    float* out = dspfMalloc(n);
    const auto x = noise(n);
    // The spectrum is made once, before timing, from the same noise, so only the inverse transform
    // is timed.
    fft->dspfFFT(spectrum, x.data());
    for (auto _ : state) {
        fft->dspfIFFT(out, spectrum);
        benchmark::DoNotOptimize(out);
        benchmark::ClobberMemory();
    }
    dspfFree(spectrum);
    dspfFree(out);
    dspfFFTDestroyInstance(fft);
}

// The complex-to-real plan destroys its input, so the direct call restores
// it each time, as any caller keeping its spectrum must.
void BM_FftInverse_FftwDirect(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    float* real = fftwf_alloc_real(static_cast<size_t>(n));
    fftwf_complex* spectrum = fftwf_alloc_complex(static_cast<size_t>(n / 2 + 1));
    // The spectrum stays untouched as the source of each copy; the memcpy sits inside the timed
    // loop, so its cost counts against the direct call.
    fftwf_complex* work = fftwf_alloc_complex(static_cast<size_t>(n / 2 + 1));
    fftwf_plan forward = fftwf_plan_dft_r2c_1d(n, real, spectrum, FFTW_ESTIMATE);
    fftwf_plan inverse = fftwf_plan_dft_c2r_1d(n, work, real, FFTW_ESTIMATE);
    const auto x = noise(n);
    std::copy(x.begin(), x.end(), real);
    // Run once, before timing, to fill the spectrum.
    fftwf_execute(forward);
    for (auto _ : state) {
        std::memcpy(work, spectrum, sizeof(fftwf_complex) * static_cast<size_t>(n / 2 + 1));
        fftwf_execute(inverse);
        benchmark::DoNotOptimize(real);
        benchmark::ClobberMemory();
    }
    fftwf_destroy_plan(forward);
    fftwf_destroy_plan(inverse);
    fftwf_free(real);
    fftwf_free(spectrum);
    fftwf_free(work);
}

// Same forward transform with a Hann window; comparing it with BM_FftForward_Ours at the same size
// gives the window's cost.
void BM_FftForwardHann_Ours(benchmark::State& state)
{
    forwardOurs(state, CdspfFFT_If::kWindowHann);
}

} // namespace

// Overhead ratios pair rows of the same size, for example BM_FftForward_Ours/4096 over
// BM_FftForward_FftwDirect/4096.
BENCHMARK(BM_FftForward_Ours)->Arg(2048)->Arg(4096)->Arg(8192);
BENCHMARK(BM_FftForward_FftwDirect)->Arg(2048)->Arg(4096)->Arg(8192);
BENCHMARK(BM_FftInverse_Ours)->Arg(2048)->Arg(4096)->Arg(8192);
BENCHMARK(BM_FftInverse_FftwDirect)->Arg(2048)->Arg(4096)->Arg(8192);
BENCHMARK(BM_FftForwardHann_Ours)->Arg(2048)->Arg(4096)->Arg(8192);
