#pragma once
// The phase vocoder's record and its internal stages (see phase_vocoder.h).
// Symbols: N analysis length, M = N x zero-padding transform length,
// H_a / H_s analysis / synthesis hop, H_n normalisation hop, Q channels,
// K cut-off bin. Spectra use the packed layout of the vector library.

class CdspfFFT_If;

inline constexpr int kPVMaxChannels = 48;

struct stPVData {
    int framesAnalysed;   // hops analysed by the peak stage; never reset
    int N;                // analysis length
    int synHop;           // H_s
    int anaHop;           // H_a
    int normHop;          // H_n
    int cutOffBin;        // K: bins processed
    int M;                // transform length
    int zeroPad;
    int channels;         // Q
    int peakCount;        // result of the last peak picking

    int* binToPeak;       // M/2: target bin, then the bin of the bin's peak
    int* peaks;           // M/2: peak bins, ascending
    int* candidates;      // M/2: peak candidates of the current hop (before them, each
                          // bin's local maximum while the frequencies are estimated)

    // per channel
    float* spectrum[kPVMaxChannels];     // M + 1: analysed spectrum
    float* outSpectrum[kPVMaxChannels];  // M + 1: spectrum to synthesise
    float* history[kPVMaxChannels];      // 2N: the first N are the analysis frame
    float* accumBlock[kPVMaxChannels];   // 2N: allocation of the accumulator
    float* accum[kPVMaxChannels];        // N: overlap-add accumulator (accumBlock + N)
    float* prevPhase[kPVMaxChannels];    // M/2: analysis phase of the previous hop
    float* synPhase[kPVMaxChannels];     // M/2: synthesis phase

    // shared by all channels
    float* magnitude[3];     // M/2 + 1 each: current, one hop back, two hops back
    float* phase;            // M/2 + 1: current analysis phase
    float* advance;          // M/2: measured phase advance over one analysis hop
    float* firstPhase;       // M/2: first channel's analysis phase of this hop
    float* firstSynPhase;    // M/2: first channel's synthesis phase of this hop
    float* newPhase;         // M/2 + 1
    float* rotation;         // M/2: per peak bin
    float* rotCos;           // M/2
    float* rotSin;           // M/2
    float* transient;        // M/2: per peak, +1 transient, -1 not
    float* transientMeasure; // M/2: per peak
    float* scratch;          // M/2: instantaneous frequencies of the peak picking
    int frameShift;          // frames the current hop's output frame is moved by (circularly)
    float shiftSlope;        // the same as a phase slope: -2 pi frameShift / M per bin
    float appliedStretch;    // factor of the phase propagation
    float pendingStretch;    // last factor given to PVSetStretchFactor
    float* omega;            // M: expected advance 2 pi k H_a / M
    float* window;           // N
    double* hamming;         // N/2: the window's base coefficients (before the power)
    float* norm;             // N: overlap normalisation for H_n
    float* work;             // M: transform work buffer
    int speechOpt;
    CdspfFFT_If* fft;        // length M, no zero padding, rectangular
};

// Peak picking over the first K bins of the current magnitude frame: fills the
// peak list (ascending, closed by bin K - 1) and the bin-to-peak map (each bin
// to the peak nearest its target bin); returns the peak count.
int InstFreqProc(stPVData* pv);
// Transient measure and flag per peak (first channel); then the applied
// stretch takes the pending one.
void TransientProc(stPVData* pv);
// Stores a peak's new phase and rotation, and the cosine and sine of the
// rotation less the frame shift's phase at the peak (the bins of the peak's
// region are turned by that; the shift itself moves the synthesised frame).
void PVStoreRotation(stPVData* pv, int bin, double newPhase);
// New phases of the peaks of a further channel from the first channel's hop.
void SyncChannels(stPVData* pv);

// Window for the current N and H_a, and the normalisation for H_n.
void PVBuildWindow(stPVData* pv);
void PVBuildNormalisation(stPVData* pv);
