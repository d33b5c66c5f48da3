#pragma once
// Per-frame peak data of the true-peak meters: n upsampled (rectified) values
// of one channel are shared out among `frames` input frames; frame k covers
// the values j_k .. e_k with e_k = (int)((float)n / frames x (k + 1) - 1) and
// j_k = e_(k-1) + 1 (j_0 = 0), and receives the largest of them (u[j_k] alone
// when e_k < j_k).
namespace dspMetering {

// Reads u[j x uStride] (j < n) and writes out[k x outStride] (k < frames).
// With no upsampled values (n < 1) every frame receives 0. Returns the index
// after the last upsampled value used.
int DownsamplePeaks(const float* u, int n, int uStride, float* out, int frames, int outStride);

// Rounds up to a multiple of 4.
inline int RoundUp4(int n)
{
    return (n + 3) & ~3;
}

} // namespace dspMetering
