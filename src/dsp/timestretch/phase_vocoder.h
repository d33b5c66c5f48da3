#pragma once
// Multichannel phase vocoder: the time-scaling core of the stretch engine.
//
// Per hop it takes H_a input frames per channel and returns H_s output frames
// per channel (time-scale factor H_s / H_a), with peak-locked phase
// propagation, a phase reset at transients and phase synchronisation of the
// further channels to the first one. The owner drives it one step at a time:
// step 5 c + stage for channel c, stages 0 (analysis), 1 (phase analysis),
// 2 (peak picking, first channel only), 3 (phase propagation and output
// spectrum) and 4 (synthesis); steps 0 .. 5 Q - 1 in order make one hop.
// A step of -1 - c is a priming step that only shifts H_a frames into the
// analysis history of channel c.
//
// The instance is an opaque record handed around as void*. Every array is
// allocated by PVInitInstance; PVProcess and PVSetStretchFactor allocate
// nothing. An instance is used by one thread at a time.

// Allocates and zero-fills the record; 0. Throws std::bad_alloc when memory
// could not be had.
int PVCreateInstance(void** out);

// N: analysis length (a power of two, at least 8); H_s, H_a: synthesis and
// analysis hops (1 .. N); H_n: hop of the overlap normalisation (H_s in
// practice); zeroPad: zero-padding factor (a power of two); stretch: stored,
// replaced by the following PVReset; Q: channels (1 .. 48). A second call
// starts afresh. 0; 1000001 when an array or the FFT could not be had (the
// instance is then unusable until initialised again; PVDeleteInstance frees
// what was built); 5000003 for sizes it cannot work with.
int PVInitInstance(void* pv, int N, int H_s, int H_a, int H_n, int zeroPad, float stretch, int Q);

// Zeroes every signal array, sets the cut-off bin to M/2 and the applied
// stretch to 1.0; keeps the frame count and the pending stretch. 0 (5000002
// when not initialised).
int PVReset(void* pv);

// Changes the hops and the stretch factor. The phase propagation takes the
// new factor one hop later; when H_a changes, the hop in between uses the
// ratio of the old H_s to the new H_a, the spacing of the frames it joins.
// Returns 0 at once when H_a and H_n are unchanged and a frame has been
// analysed. 5000003 (nothing changed) for another N or hops outside 1 .. N;
// 5000002 when not initialised.
int PVSetStretchFactor(void* pv, int N, int H_s, int H_a, int H_n, float stretch);

// Bins at and above K are silenced from the next hop on (K is kept within
// 1 .. M/2; the Nyquist bin passes only when K is M/2).
void PVSetCutOffBin(void* pv, int K);

// When the value differs from the stored one, zeroes the first K synthesis
// phases of every channel; stores it.
void PVSetSpeechOpt(void* pv, int on);

// Runs one step (see above); reads H_a frames from in[c] in stage 0 and
// writes H_s frames to out[c] in stage 4. Steps of -512 or less, steps of a
// channel beyond Q and steps on an instance that is not initialised do
// nothing. Returns H_s.
int PVProcess(void* pv, float** in, float** out, int step);

// Frees every array, the FFT and the record; a null pv does nothing. 0.
int PVDeleteInstance(void* pv);

// Allocation of the record and its integer lists (alignment 4); throws
// std::bad_alloc on failure. PVfree releases such a block (null accepted).
void* PVmalloc(unsigned long n);
void PVfree(void* p);
