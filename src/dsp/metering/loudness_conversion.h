#pragma once
// Conversions between loudness (LUFS) and the channel-weighted mean-square
// energy of a K-weighted signal (ITU-R BS.1770), in float.

namespace dspMetering {

// The smallest normal float: energies below it are reported as 0, and it is
// added before the logarithm so that an energy of 0 stays finite.
inline constexpr float kfMinNormalEnergy = 1.1754944e-38f;

// exp((lufs + 0.691) / 10 * ln 10): LUFS2Energy(-0.691) is 1.
float LUFS2Energy(float lufs);
// 10 log10(energy + smallest normal float) - 0.691: Energy2LUFS(1) is -0.691,
// Energy2LUFS(0) about -379.99 instead of minus infinity.
float Energy2LUFS(float energy);

} // namespace dspMetering
