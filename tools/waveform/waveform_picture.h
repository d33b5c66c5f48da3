#pragma once
// The overview of a scanned waveform: one column per point, a bar from the
// left peak above the middle line to the right peak below it, in the point's
// colour.
#include <QtGui/QImage>

namespace waveformtool {

QImage drawWaveform(const float* peaks, const unsigned int* colours, int points, int height);

} // namespace waveformtool
