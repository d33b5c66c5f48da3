#pragma once
// The convolution walk of the windowed-sinc converters, for any sample type.
// One output per step: the left wing runs from the input frame at or before
// the output time backwards, the right wing from the next frame forwards, each
// while the distance stays within the table (in units of 1/128 entry, S per
// frame). The sample format supplies the arithmetic: Tap(table, diff, h, x)
// is the product of sample x with the table interpolated at h, Output(sum)
// the output sample of both wings' sum.
#include <cstddef>
#include <cstdint>

template <typename Format>
double ResampleWings(const Format& format, const typename Format::Sample* samples, typename Format::Sample* dst,
                     int channels, int tableStep, int tableLength, double time, double step, int count)
{
    using Sum = typename Format::Sum;
    const int s = tableStep;
    const int leftEnd = tableLength * 128;
    const int rightEnd = leftEnd - 128;
    for (int i = 0; i < count; ++i) {
        const int64_t p = static_cast<int64_t>(time * 32768.0);
        const int64_t frame = p >> 15;
        const int phase = static_cast<int>(p & 32767);

        Sum left{};
        const typename Format::Sample* x = samples + frame * channels;
        for (int h = (phase * s) >> 15; h < leftEnd; h += s, x -= channels) {
            left += format.Tap(h, *x);
        }
        Sum right{};
        x = samples + (frame + 1) * channels;
        int h = (static_cast<int>((-p) & 32767) * s) >> 15;
        if (phase == 0) {
            h += s;
        }
        for (; h < rightEnd; h += s, x += channels) {
            right += format.Tap(h, *x);
        }
        dst[static_cast<std::ptrdiff_t>(i) * channels] = format.Output(left + right);
        time += step;
    }
    return time;
}
