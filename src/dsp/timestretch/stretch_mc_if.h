#pragma once
// Type information shared by the stretch engine's published interface
// (CStretchIf) and its implementation (CStretchMC): the processing modes and
// the stereo input modes. No virtual functions of its own.

class CStretchMCIf {
public:
    // 2 selects the finer analysis hop (N/8 instead of N/4 for moderate
    // factors) and disables the automatic band limit on pitch raises; every
    // other value selects the standard behaviour.
    enum _stretch_proc_mode : int {
        kProcModeStandard = 0,
        kProcModeFine = 2,
    };

    // 1 processes left and right as two independent channels; every other
    // value processes the weighted sum M = 0.6 L + 0.4 R and difference
    // S = 0.6 L - 0.4 R (decoded as L = (M + S) / 1.2, R = (M - S) / 0.8).
    enum _StretchStereoInputMode_ : int {
        kStereoSumDifference = 0,
        kStereoIndependent = 1,
    };

protected:
    CStretchMCIf() = default;
    ~CStretchMCIf() = default;
    CStretchMCIf(const CStretchMCIf&) = default;
    CStretchMCIf& operator=(const CStretchMCIf&) = default;
};
