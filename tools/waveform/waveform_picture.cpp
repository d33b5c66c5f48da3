#include "waveform_picture.h"

#include <algorithm>

namespace waveformtool {

namespace {

constexpr QRgb kBackground = 0xFF181818u;

// A peak as a share of half the height (peaks above full scale and
// non-finite values are drawn as full scale or nothing).
int barLength(float peak, int half)
{
    if (!(peak > 0.0f))
        return 0;
    return int(std::min(peak, 1.0f) * float(half) + 0.5f);
}

} // namespace

QImage drawWaveform(const float* peaks, const unsigned int* colours, int points, int height)
{
    QImage image(std::max(points, 1), height, QImage::Format_ARGB32);
    image.fill(kBackground);
    const int middle = height / 2;
    for (int x = 0; x < points; ++x) {
        const int top = middle - barLength(peaks[2 * x], middle);
        const int bottom = std::min(middle + barLength(peaks[2 * x + 1], middle), height - 1);
        for (int y = top; y <= bottom; ++y)
            image.setPixel(x, y, colours[x]);
    }
    return image;
}

} // namespace waveformtool
