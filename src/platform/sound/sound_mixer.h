#pragma once
// Mixers, split streams and built-in filters of the sound layer.
// docs/sound-layer.md describes how they fit the read path and the threads.

#include "platform/sound/sound.h"

#include <cstdint>

namespace snd {

// ------------------------------------------------------------------ mixers
// mixerAddChannel flags (our own bit values).
enum MixerSourceFlag : std::uint32_t {
    kMixerPaused = 1u << 0,  // the source is added paused
    kMixerMatrix = 1u << 1,  // accepted; every source is placed through its matrix
    kMixerBuffer = 1u << 2,  // accepted; source levels work without it
};

// A mixer stream: kFloat, kDecode (else played on the current device),
// kNonStop (silence without sources instead of "nothing now"), kSoftware.
// Mixers never end.
Handle mixerCreate(int rate, int channels, std::uint32_t flags);
// Adds a decoding channel (a stream, a mixer, a split stream). It is
// converted to the mixer's rate when its rate differs, and placed by the
// default matrix until one is set. Busy when it is in a mixer already.
bool mixerAddChannel(Handle mixer, Handle source, std::uint32_t flags);
bool mixerRemoveChannel(Handle source);
Handle mixerOf(Handle source);  // 0 (NotAvailable) when not in a mixer
// Row-major: `rows` = the mixer's channels, `columns` = the source's channels;
// entry (r, c) is the gain from source channel c to mixer channel r.
bool mixerSetMatrix(Handle source, const float* matrix, int rows, int columns);
bool mixerGetMatrix(Handle source, float* matrix, int rows, int columns);
bool mixerSetSourcePaused(Handle source, bool paused);
// The source's MixerSourceFlag bits in force; -1 on failure.
std::int64_t mixerGetSourceFlags(Handle source);

// ----------------------------------------------------------- split streams
// A reader of a decoding source. `channelMap` lists the source channels the
// reader delivers and ends with -1 (nullptr: all channels in order). Every
// reader of one source shares one ring of Config::SplitBufferMs; kDecode is
// required unless the reader is played on the current device.
Handle splitCreate(Handle source, std::uint32_t flags, const int* channelMap);
// Bytes buffered for this reader (its own format); -1 on failure.
std::int64_t splitAvailable(Handle split);

// ----------------------------------------------------------------- filters
// Built-in filters run among the channel's DSPs, by the same priority order.
enum class FilterType {
    PeakingEq,  // several bands (PeakingEqBand), addressed by band index
    Biquad,     // one RBJ biquad (BiquadParameters)
};

// One band of a peaking EQ. The bandwidth in octaves is used when it is
// above 0, else q. channel -1: every channel, else that channel index.
struct PeakingEqBand {
    int band = 0;  // 0 .. kMaxEqBands - 1
    float bandwidth = 0.0f;
    float q = 0.0f;
    float centre = 1000.0f;  // Hz; kept below half the channel's rate
    float gainDb = 0.0f;
    int channel = -1;
};
constexpr int kMaxEqBands = 16;

enum class BiquadKind { LowPass = 0, HighPass = 1, Notch = 2 };

// gainDb and s are kept and read back; the low-pass, high-pass and notch
// responses do not use them.
struct BiquadParameters {
    BiquadKind kind = BiquadKind::LowPass;
    float centre = 1000.0f;  // Hz; kept below half the channel's rate
    float gainDb = 0.0f;
    float bandwidth = 0.0f;  // octaves; used when above 0, else q
    float q = 0.7071068f;
    float s = 0.0f;
    int channel = -1;
};

Handle channelSetFilter(Handle channel, FilterType type, int priority);
// Real-time safe while the channel plays: the new coefficients apply from
// the next block. The filter's type must match the parameters.
bool filterSetParameters(Handle filter, const PeakingEqBand& band);
bool filterSetParameters(Handle filter, const BiquadParameters& parameters);
// For a peaking EQ, band.band selects the band to read (BadArgument when
// it was never set).
bool filterGetParameters(Handle filter, PeakingEqBand& band);
bool filterGetParameters(Handle filter, BiquadParameters& parameters);
bool channelRemoveFilter(Handle channel, Handle filter);

}  // namespace snd
