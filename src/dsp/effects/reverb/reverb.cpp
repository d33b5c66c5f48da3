/*
 * Runs each input through tiny added noise, a pre-delay line, early reflections, a resonant
 * low-pass, a bass shelf, four series all-passes and two cross-fed tank halves per processing
 * channel, then mixes the early and late outputs with the dry signal by wet, dry, early and late
 * gains. CreateInstance builds every part through build, and the destructor frees whatever exists.
 * Stereo quality with two input channels runs in stage blocks when build found a positive block
 * size, otherwise sample by sample. Other cases downmix to one channel; the half- and quarter-rate
 * qualities run it at a decimated internal rate and read the result back through fractional delay
 * lines. The planar Process interleaves into scratch buffers and calls the interleaved one.
 */
#include "dsp/effects/reverb/reverb.h"

#include "dsp/base/dsp_result.h"
#include "dsp/effects/common/denormal_noise.h"

#include <algorithm>
#include <bit>
#include <cstdint>

namespace fxreverb {
namespace {

constexpr float kDiffuserCoeffs[4] = {0.75f, 0.75f, 0.625f, 0.625f};
// Amplitude passed to FillNoiseTable for the noise added to every input sample before the
// pre-delay.
constexpr float kNoiseScale = 1e-20f;

// Processing channels and decimation shift of a quality.
int processingChannelsOf(CReverb::_Quality_ quality, int channels)
{
    // Stereo quality keeps at most two channels (six inputs give 2, one gives 1); every other
    // quality uses one.
    return quality == CReverb::kQualityStereo ? std::min(channels, 2) : 1;
}

// Half rate gives 1, quarter rate 2 and the rest 0; the internal rate is the sample rate shifted
// right by it.
int shiftOf(CReverb::_Quality_ quality)
{
    if (quality == CReverb::kQualityHalfRate) {
        return 1;
    }
    return quality == CReverb::kQualityQuarterRate ? 2 : 0;
}

// Frees through the type's own DestroyInstance, skipping null slots so a partly built instance can
// be torn down.
template <typename T>
void destroyBlock(T*& p)
{
    if (p) {
        T::DestroyInstance(p);
    }
}

// Deletes a part made with new and nulls its slot.
template <typename T>
void deleteObject(T*& p)
{
    delete p;
    p = nullptr;
}

#if ORVANE_REVERB_LANES
// Four sine recursions in the lanes of SSE registers, lane j stepping r[j]
// as CSineLFO::Recursion::Step does.
class SineQuad {
public:
    // Loads four recursions' rate, states and polarity, plus a mask that is all ones where
    // selector is 1, picking the sine there and the cosine elsewhere.
    explicit SineQuad(const CSineLFO::Recursion* r)
        : m_k(_mm_setr_ps(r[0].k, r[1].k, r[2].k, r[3].k))
        , m_c(_mm_setr_ps(r[0].c, r[1].c, r[2].c, r[3].c))
        , m_s(_mm_setr_ps(r[0].s, r[1].s, r[2].s, r[3].s))
        , m_polarity(_mm_setr_ps(r[0].polarity, r[1].polarity, r[2].polarity, r[3].polarity))
        , m_pickS(_mm_castsi128_ps(_mm_setr_epi32(-int(r[0].selector == 1), -int(r[1].selector == 1),
                                                  -int(r[2].selector == 1), -int(r[3].selector == 1))))
    {}
    __m128 Step()
    {
        // The sine update uses the cosine just updated, so the two lines cannot swap.
        m_c = _mm_sub_ps(m_c, _mm_mul_ps(m_k, m_s));
        m_s = _mm_add_ps(_mm_mul_ps(m_c, m_k), m_s);
        return _mm_mul_ps(m_polarity, _mm_or_ps(_mm_and_ps(m_pickS, m_s), _mm_andnot_ps(m_pickS, m_c)));
    }
    // Only cosine and sine change while stepping; rate, polarity and selector stay as loaded.
    void Store(CSineLFO::Recursion* r) const
    {
        alignas(16) float c[4];
        alignas(16) float s[4];
        _mm_store_ps(c, m_c);
        _mm_store_ps(s, m_s);
        for (int j = 0; j < 4; ++j) {
            r[j].c = c[j];
            r[j].s = s[j];
        }
    }

private:
    __m128 m_k;
    __m128 m_c;
    __m128 m_s;
    __m128 m_polarity;
    __m128 m_pickS;
};
#endif

} // namespace

// The internal rate truncates: 44101 at half rate gives 22050. Both tank halves' parameters come
// from the internal rate, not the sample rate.
CReverb::CReverb(int sampleRate, int channels, _Quality_ quality)
    : m_iChannels(channels)
    , m_iShift(shiftOf(quality))
    , m_iFactor(1 << m_iShift)
    , m_iProcChannels(processingChannelsOf(quality, channels))
    , m_iInternalRate(sampleRate >> m_iShift)
    , m_fSampleRate(static_cast<float>(sampleRate))
    , m_eQuality(quality)
    , m_aTankParam{TankParam::FirstHalf(m_iInternalRate), TankParam::SecondHalf(m_iInternalRate)}
{}

// Out is null on any failure; a failed build is deleted, and the destructor frees the parts made
// so far.
int CReverb::CreateInstance(CReverb*& out, int sampleRate, int channels, _Quality_ quality)
{
    out = nullptr;
    if (sampleRate <= 0 || channels <= 0) {
        return kDspErrMemory;
    }
    CReverb* made = new CReverb(sampleRate, channels, quality);
    if (!made) {
        return kDspErrMemory;
    }
    if (made->build() != kDspOk) {
        delete made;
        return kDspErrMemory;
    }
    out = made;
    return kDspOk;
}

// Rejects a null pointer; otherwise deletes it and nulls the caller's pointer.
int CReverb::DestroyInstance(CReverb*& instance)
{
    if (!instance) {
        return kDspErrInvalidArgument;
    }
    delete instance;
    instance = nullptr;
    return kDspOk;
}

// Any part other than minor, patch and build answers from the default branch.
int CReverb::GetVersion(ReverbVersion_t part)
{
    switch (part) {
    case kReverbVersionMinor:
        return 0;
    case kReverbVersionPatch:
        return 3;
    case kReverbVersionBuild:
        return 88;
    default:
        return 2;
    }
}

const char* CReverb::GetBuildDate() { return "Feb 12 2014"; }

// Every part made here; the first failure stops (the destructor frees what exists).
int CReverb::build()
{
    const int rate = static_cast<int>(m_fSampleRate);
    // The noise table is indexed with a mask, so kNoiseLength must be a power of two; each scratch
    // block holds kSplitFrames interleaved stereo frames.
    m_pfNoise = static_cast<float*>(dspAllocator::malloc(kNoiseLength * static_cast<int>(sizeof(float)), dspAlloc::kAlign16));
    m_pfScratchIn = static_cast<float*>(dspAllocator::malloc(2 * kSplitFrames * static_cast<int>(sizeof(float)), dspAlloc::kAlign16));
    m_pfScratchOut = static_cast<float*>(dspAllocator::malloc(2 * kSplitFrames * static_cast<int>(sizeof(float)), dspAlloc::kAlign16));
    if (!m_pfNoise || !m_pfScratchIn || !m_pfScratchOut) {
        return kDspErrMemory;
    }
    fxpack::FillNoiseTable(m_pfNoise, kNoiseLength, kNoiseScale);
    int result = kDspOk;
    // Pre-delay lines run at the full rate and hold a whole block plus 0.3 s, since processMono
    // pushes a full block before reading up to frames plus the pre-delay back.
    for (int c = 0; c < m_iProcChannels && result == kDspOk; ++c) {
        result = CFracDelay::CreateInstance(m_apPreDelay[c], rate, static_cast<float>(kMaxFrames) / m_fSampleRate + 0.3f);
    }
    // Every quality but mono gets two lines at the internal rate, sized for one block's duration;
    // the decimated path reads its wet signal back through them.
    for (int c = 0; c < 2 && result == kDspOk && m_eQuality != kQualityMono; ++c) {
        result = CFracDelay::CreateInstance(m_apUpsample[c], m_iInternalRate, static_cast<float>(kMaxFrames) / m_fSampleRate);
    }
    const float internal = static_cast<float>(m_iInternalRate);
    for (int c = 0; c < m_iProcChannels && result == kDspOk; ++c) {
        result = CLowPass::CreateInstance(m_apLowPass[c], m_iInternalRate, 1);
        if (result != kDspOk) {
            break;
        }
        // Resonance and cut-off are set even if SetLFOType failed; its error survives because each
        // later check runs only while result is kDspOk.
        result = m_apLowPass[c]->SetLFOType(CLFO::kLFONoise);
        m_apLowPass[c]->SetResonance(1.f);
        m_apLowPass[c]->SetCutOff(8000.f);
        m_apEarly[c] = new CEarlyRefl(internal, 1.f);
        result = result != kDspOk ? result : (m_apEarly[c] ? m_apEarly[c]->GetCreateResult() : kDspErrMemory);
        for (int d = 0; d < 4 && result == kDspOk; ++d) {
            result = CAllPass::CreateInstance(m_apDiffuser[c][d], m_iInternalRate, kDiffuserSeconds[d], 0.f, 0.f,
                                              kDiffuserCoeffs[d], false);
        }
        m_apBass[c] = new CBassBoost(internal);
        result = result != kDspOk ? result : (m_apBass[c] ? kDspOk : kDspErrMemory);
        for (int h = 0; h < 2 && result == kDspOk; ++h) {
            // Half h of both channels points at the same m_aTankParam entry.
            m_apTank[c][h] = new CTank(&m_aTankParam[h]);
            result = m_apTank[c][h] ? m_apTank[c][h]->GetCreateResult() : kDspErrMemory;
        }
    }
    if (result != kDspOk) {
        return result;
    }
    // The tank's returns for a block are read before the block: its blocks
    // may be at most the second delay long.
    m_iStageFrames = kStageFrames;
    // Blocks are capped by every half's m_iD2: if kStageFrames were 64 and one half's second delay
    // 40, stage blocks would be 40 frames.
    for (int c = 0; c < m_iProcChannels; ++c) {
        for (const CTank* half : m_apTank[c]) {
            m_iStageFrames = std::min(m_iStageFrames, half->m_iD2);
        }
    }
    // Wet and dry are set after the preset, so these two values hold whatever it did.
    setPreDelayTime(0.005f);
    SetPreset(kReverbMediumConcertHall);
    m_fWetness = 0.2f;
    m_fDry = 0.8f;
    return kDspOk;
}

CReverb::~CReverb()
{
    // Walks both slots of every array whatever the channel count or how far build got.
    for (int c = 0; c < 2; ++c) {
        destroyBlock(m_apPreDelay[c]);
        destroyBlock(m_apUpsample[c]);
        destroyBlock(m_apLowPass[c]);
        deleteObject(m_apEarly[c]);
        deleteObject(m_apBass[c]);
        for (CAllPass*& diffuser : m_apDiffuser[c]) {
            destroyBlock(diffuser);
        }
        for (CTank*& half : m_apTank[c]) {
            deleteObject(half);
        }
    }
    dspAllocator::free(m_pfNoise);
    dspAllocator::free(m_pfScratchIn);
    dspAllocator::free(m_pfScratchOut);
}

void CReverb::setPreDelayTime(float seconds)
{
    m_fPreDelay = seconds;
    // Rounds to the nearest sample: 0.005 s at 44100 is 220.5, plus 0.5 gives 221.
    m_iPreDelaySamples = static_cast<int>(seconds * m_fSampleRate + 0.5f);
}

void CReverb::setDecay(float decay)
{
    for (int c = 0; c < m_iProcChannels; ++c) {
        m_apTank[c][0]->m_fDecay = decay;
        m_apTank[c][1]->m_fDecay = decay;
    }
}

// One sample of one channel. The early reflections take the pre-delayed input; it then passes the
// low-pass, shelf and diffusers into the tank. er gets the two early outputs, t0 and t1 the two
// late ones.
void CReverb::processChannel(int c, float v, float* er, float& t0, float& t1)
{
    // In stereo the channel index picks the early-reflection output set; a single processing
    // channel uses the mono one.
    const auto selector = m_iProcChannels == 2 ? static_cast<CEarlyRefl::LPFilterIntermediateOutput_t>(c)
                                               : CEarlyRefl::kMono;
    m_apEarly[c]->ProcessSample(v, er, selector);
    m_apLowPass[c]->Process(&v, &v, 1);
    CBassBoost* shelf = m_apBass[c];
    if (shelf->m_iCoeffsDue) {
        shelf->CalcCoeff();
    }
    v = shelf->ProcessSample(v);
    for (CAllPass* diffuser : m_apDiffuser[c]) {
        v = diffuser->ProcessSample(v);
    }
    CTank* first = m_apTank[c][0];
    CTank* second = m_apTank[c][1];
    // Both feedbacks are read before either is overwritten, so each half takes the other's output
    // from the previous sample.
    const float f1 = m_afFeedback[c][0];
    const float f2 = m_afFeedback[c][1];
    // Hold on silences the tank input and early outputs, while the reflections, filters and
    // diffusers still advance on the input.
    const float input = m_eHold == _HOLD_ON ? 0.f : v;
    if (m_eHold == _HOLD_ON) {
        er[0] = 0.f;
        er[1] = 0.f;
    }
    m_afFeedback[c][0] = first->ProcessSample(f2 + input);
    m_afFeedback[c][1] = second->ProcessSample(f1 + input);
    // The left late output takes the first half's A and the second's B, the right the reverse.
    t0 = first->m_fOutA + second->m_fOutB;
    t1 = first->m_fOutB + second->m_fOutA;
}

// Longer than kMaxFrames is refused; zero or negative does nothing. Out always gets two
// interleaved channels per frame.
int CReverb::Process(const float* in, float* out, int frames)
{
    if (frames > kMaxFrames) {
        return kDspErrInvalidArgument;
    }
    if (frames <= 0) {
        return kDspOk;
    }
    // Stereo quality with other than two input channels takes the downmix path too.
    if (m_eQuality == kQualityStereo && m_iChannels == 2) {
        processStereo(in, out, frames);
    } else {
        processMono(in, out, frames);
    }
    return kDspOk;
}

void CReverb::processStereo(const float* in, float* out, int frames)
{
    if (m_iStageFrames > 0) {
        // A read that reaches before a block reaches before any shorter one.
        const StageReads reads = stageReads(std::min(m_iStageFrames, frames));
        // Chunks of m_iStageFrames, the last possibly shorter: 100 frames in 40-frame stages run
        // 40, 40, 20.
        for (int done = 0; done < frames; done += m_iStageFrames) {
            const int n = std::min(m_iStageFrames, frames - done);
            processStereoStages(in + 2 * done, out + 2 * done, n, reads);
        }
        return;
    }
    // Per-sample path. The left output takes w of channel 0 and 1 − w of channel 1, the right the
    // mirror.
    const float w = m_fChannelWeight;
    const float g = m_fWetness;
    const float lateGain = g * m_fLateOut;
    const float earlyGain = g * m_fEarlyOut;
    // Samples behind the newest push: 5 ms at 48000 gives 241.
    const float delayPosition = m_fPreDelay * m_fSampleRate + 1.f;
    for (int f = 0; f < frames; ++f) {
        const float in0 = in[2 * f];
        const float in1 = in[2 * f + 1];
        float er[2][2];
        float t0[2];
        float t1[2];
        for (int c = 0; c < 2; ++c) {
            m_apPreDelay[c]->Push(in[2 * f + c] + nextNoise());
            processChannel(c, m_apPreDelay[c]->Read(delayPosition), er[c], t0[c], t1[c]);
        }
        out[2 * f] = m_fDry * in0 + lateGain * (w * t0[0] + (1.f - w) * t0[1]) +
                     earlyGain * (w * er[0][0] + (1.f - w) * er[1][0]);
        out[2 * f + 1] = m_fDry * in1 + lateGain * ((1.f - w) * t1[0] + w * t1[1]) +
                         earlyGain * ((1.f - w) * er[0][1] + w * er[1][1]);
    }
}

// Fills sine from every tank all-pass and reports whether the list's second half matches its first
// bit for bit.
bool CReverb::tankSines(TankSines& sine) const
{
    for (int j = 0; j < kTankSines; ++j) {
        sine[j] = tankAllPass(j)->GetLFO()->GetRecursion();
    }
    // The second channel's sines run in step with the first's (same rates,
    // same starts) unless something set them apart: then each steps its own.
    bool same = true;
    for (int j = 0; j < kTankSines / 2; ++j) {
        const CSineLFO::Recursion& a = sine[j];
        const CSineLFO::Recursion& b = sine[j + kTankSines / 2];
        // Bit patterns, unlike float ==, tell +0 from −0 and count identical NaNs as equal, so
        // "same" means an exact copy.
        const auto bits = [](float v) { return std::bit_cast<std::uint32_t>(v); };
        same = same && bits(a.k) == bits(b.k) && bits(a.c) == bits(b.c) && bits(a.s) == bits(b.s) &&
               bits(a.polarity) == bits(b.polarity) && a.selector == b.selector;
    }
    return same;
}

// When the halves matched, only the first was stepped, so its outputs and state are copied to the
// second.
void CReverb::storeTankSines(TankSines& sine, bool same, float (*out)[kStageFrames], int n)
{
    if (same) {
        for (int j = 0; j < kTankSines / 2; ++j) {
            std::copy(out[j], out[j] + n, out[j + kTankSines / 2]);
            sine[j + kTankSines / 2] = sine[j];
        }
    }
    // Only all-passes with a nonzero excursion take the stepped state back; the rest keep their
    // own.
    for (int j = 0; j < kTankSines; ++j) {
        if (tankAllPass(j)->GetExcursion() != 0.f) {
            tankAllPass(j)->GetLFO()->Store(sine[j]);
        }
    }
}

void CReverb::stepTankSines(float (*out)[kStageFrames], int n)
{
    TankSines sine;
    const bool same = tankSines(sine);
    // Equal halves step only the first half of the recursions.
    const int stepped = same ? kTankSines / 2 : kTankSines;
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < stepped; ++j) {
            out[j][i] = sine[j].Step();
        }
    }
    storeTankSines(sine, same, out, n);
}

// Builds each half's block input from the other half's output one frame earlier plus the diffused
// input. Returns yields the halves' outputs before the block runs, which the m_iD2 cap in build
// allows.
void CReverb::tankInputs(int c, const float* u, float* x1, float* x2, int n)
{
    float r1[kStageFrames];
    float r2[kStageFrames];
    m_apTank[c][0]->Returns(r1, n);
    m_apTank[c][1]->Returns(r2, n);
    // Frame 0 uses the feedback saved at the end of the previous block; later frames use the other
    // half's return one frame back.
    x1[0] = m_afFeedback[c][1] + u[0];
    x2[0] = m_afFeedback[c][0] + u[0];
    for (int i = 1; i < n; ++i) {
        x1[i] = r2[i - 1] + u[i];
        x2[i] = r1[i - 1] + u[i];
    }
    // The block's last returns feed the next block's first frame.
    m_afFeedback[c][0] = r1[n - 1];
    m_afFeedback[c][1] = r2[n - 1];
}

// Runs all four halves (channel × 2 + half) over one block: AheadIn, the damping filter and decay,
// then AheadOut.
void CReverb::processTanksAhead(float (*u)[kStageFrames], float (*t0)[kStageFrames], float (*t1)[kStageFrames], int n,
                                const float (*sines)[kStageFrames])
{
    constexpr int kHalves = 4; // [channel x 2 + half]
    float x[kHalves][kStageFrames];
    float e[kHalves][kStageFrames];
    float a[kHalves][kStageFrames];
    float b[kHalves][kStageFrames];
    // Damping runs on local copies, written back before AheadOut, so the lane and scalar loops
    // share one state.
    COnePole damping[kHalves] = {m_apTank[0][0]->m_damping, m_apTank[0][1]->m_damping, m_apTank[1][0]->m_damping,
                                 m_apTank[1][1]->m_damping};
    const CTank* halves[kHalves] = {m_apTank[0][0], m_apTank[0][1], m_apTank[1][0], m_apTank[1][1]};
    for (int c = 0; c < 2; ++c) {
        tankInputs(c, u[c], x[2 * c], x[2 * c + 1], n);
    }
    // Half j uses sine rows 2j and 2j + 1: half 3 uses rows 6 and 7.
    for (int j = 0; j < kHalves; ++j) {
        m_apTank[j / 2][j & 1]->AheadIn(x[j], e[j], a[j], b[j], n, sines[2 * j]);
    }
    int i = 0;
#if ORVANE_REVERB_LANES
    // The four dampings side by side, lane j being half j, four samples at a
    // time turned into lanes and back.
    COnePole* const lanes[kHalves] = {&damping[0], &damping[1], &damping[2], &damping[3]};
    COnePoleQuad quad(lanes);
    const __m128 decay =
        _mm_setr_ps(halves[0]->m_fDecay, halves[1]->m_fDecay, halves[2]->m_fDecay, halves[3]->m_fDecay);
    // Four frames per pass while four remain: n = 10 runs frames 0 to 7 here, 8 and 9 below.
    for (; i + 4 <= n; i += 4) {
        __m128 s0 = _mm_loadu_ps(e[0] + i);
        __m128 s1 = _mm_loadu_ps(e[1] + i);
        __m128 s2 = _mm_loadu_ps(e[2] + i);
        __m128 s3 = _mm_loadu_ps(e[3] + i);
        // After this transpose register k holds frame i + k of all four halves, so the quad steps
        // go in time order per lane; the second transpose turns them back into rows.
        _MM_TRANSPOSE4_PS(s0, s1, s2, s3);
        s0 = _mm_mul_ps(decay, quad.Step(s0));
        s1 = _mm_mul_ps(decay, quad.Step(s1));
        s2 = _mm_mul_ps(decay, quad.Step(s2));
        s3 = _mm_mul_ps(decay, quad.Step(s3));
        _MM_TRANSPOSE4_PS(s0, s1, s2, s3);
        _mm_storeu_ps(e[0] + i, s0);
        _mm_storeu_ps(e[1] + i, s1);
        _mm_storeu_ps(e[2] + i, s2);
        _mm_storeu_ps(e[3] + i, s3);
    }
    // Lane states return to the local copies before the scalar tail continues from them.
    quad.Store(lanes);
#endif
    // The leftover frames, or all of them without lanes, go through each half's Damp with its
    // copied filter.
    for (; i < n; ++i) {
        for (int j = 0; j < kHalves; ++j) {
            e[j][i] = halves[j]->Damp(damping[j], e[j][i]);
        }
    }
    for (int j = 0; j < kHalves; ++j) {
        m_apTank[j / 2][j & 1]->m_damping = damping[j];
        m_apTank[j / 2][j & 1]->AheadOut(e[j], a[j], b[j], n, sines[2 * j + 1]);
    }
    // Same cross-mix as processChannel: t0 from half 0's A and half 1's B, t1 the reverse.
    for (int c = 0; c < 2; ++c) {
        for (int i = 0; i < n; ++i) {
            t0[c][i] = a[2 * c][i] + b[2 * c + 1][i];
            t1[c][i] = b[2 * c][i] + a[2 * c + 1][i];
        }
    }
}

void CReverb::processTank(int c, const float* u, float* t0, float* t1, int n, const float (*sines)[kStageFrames])
{
    CTank* first = m_apTank[c][0];
    CTank* second = m_apTank[c][1];
    float x1[kStageFrames];
    float x2[kStageFrames];
    float a1[kStageFrames];
    float b1[kStageFrames];
    float a2[kStageFrames];
    float b2[kStageFrames];
    tankInputs(c, u, x1, x2, n);
    // processStereoStages passes null here, so it takes the plain block path.
    if (sines != nullptr) {
        first->ProcessBlockAhead(x1, a1, b1, n, sines[0], sines[1]);
        second->ProcessBlockAhead(x2, a2, b2, n, sines[2], sines[3]);
    } else {
        first->ProcessBlock(x1, a1, b1, n);
        second->ProcessBlock(x2, a2, b2, n);
    }
    for (int i = 0; i < n; ++i) {
        t0[i] = a1[i] + b2[i];
        t1[i] = b1[i] + a2[i];
    }
}

// Filters both channels' pre-delayed input in place in v after taking the early reflections from
// it; with sines given, the tank's sine rows for the block are stepped here too.
void CReverb::processFront(float (*v)[kStageFrames], float (*er)[2][kStageFrames], int n, float (*sines)[kStageFrames])
{
    static_assert(kStageFrames <= CLowPass::kPairBlock);
    // Coefficients due on either shelf are updated before the runners load them.
    for (CBassBoost* shelf : m_apBass) {
        if (shelf->m_iCoeffsDue) {
            shelf->CalcCoeff();
        }
    }
    static_assert(kStageFrames <= CEarlyRefl::kPairBlock);
    CEarlyRefl* const early[2] = {m_apEarly[0], m_apEarly[1]};
    const float* const inputs[2] = {v[0], v[1]};
    float* const reflections[2][2] = {{er[0][0], er[0][1]}, {er[1][0], er[1][1]}};
    CEarlyRefl::ProcessPair(early, inputs, reflections, n);
#if ORVANE_REVERB_LANES
    // The tank's sines step beside the ladders, whose chain leaves room.
    CLowPass::PairRunner ladders(*m_apLowPass[0], *m_apLowPass[1], n);
    CBassBoost::PairRunner shelves(*m_apBass[0], *m_apBass[1]);
    TankSines sine{};
    // Without sine rows, sine stays zero and the quads built from it are never stepped.
    const bool same = sines != nullptr && tankSines(sine);
    const bool both = sines != nullptr && !same;
    // Quad 0 steps recursions 0 to 3, quad 1 recursions 4 to 7; quad 1 runs only when the halves
    // differ.
    SineQuad quads[2] = {SineQuad(sine), SineQuad(sine + 4)};
    alignas(16) float stepped[2][kStageFrames][4];
    for (int i = 0; i < n; ++i) {
        // Both channels share one register, channel 0 in lane 0 and channel 1 in lane 1.
        const __m128 y = shelves.Step(ladders.Step(i, pairLanes(v[0][i], v[1][i])));
        _mm_store_ss(v[0] + i, y);
        _mm_store_ss(v[1] + i, _mm_shuffle_ps(y, y, _MM_SHUFFLE(1, 1, 1, 1)));
        if (sines != nullptr) {
            _mm_store_ps(stepped[0][i], quads[0].Step());
        }
        if (both) {
            _mm_store_ps(stepped[1][i], quads[1].Step());
        }
    }
    ladders.Finish();
    shelves.Finish();
    if (sines != nullptr) {
        // stepped is frame-major; this turns it into one row per recursion before storeTankSines
        // fills the second half when only quad 0 ran.
        for (int q = 0; q < (both ? 2 : 1); ++q) {
            quads[q].Store(sine + 4 * q);
            for (int j = 0; j < 4; ++j) {
                for (int i = 0; i < n; ++i) {
                    sines[4 * q + j][i] = stepped[q][i][j];
                }
            }
        }
        storeTankSines(sine, same, sines, n);
    }
#else
    // Without lanes each channel has its own runners, and the sines step after the filters.
    CBassBoost::Runner shelf0(*m_apBass[0]);
    CBassBoost::Runner shelf1(*m_apBass[1]);
    CLowPass::Runner ladder0(*m_apLowPass[0], n);
    CLowPass::Runner ladder1(*m_apLowPass[1], n);
    for (int i = 0; i < n; ++i) {
        v[0][i] = shelf0.Step(ladder0.Step(i, v[0][i]));
        v[1][i] = shelf1.Step(ladder1.Step(i, v[1][i]));
    }
    ladder0.Finish();
    ladder1.Finish();
    shelf0.Finish();
    shelf1.Finish();
    if (sines != nullptr) {
        stepTankSines(sines, n);
    }
#endif
}

// Tests whether each tank half and diffuser can read a block of frames before processing it; tanks
// is true only when all four halves can.
CReverb::StageReads CReverb::stageReads(int frames) const
{
    StageReads reads{};
    reads.tanks = true;
    for (int c = 0; c < 2; ++c) {
        reads.tanks = reads.tanks && m_apTank[c][0]->ReadsBeforeBlock(frames) && m_apTank[c][1]->ReadsBeforeBlock(frames);
        for (int d = 0; d < 4; ++d) {
            reads.diffusers[c][d] = m_apDiffuser[c][d]->ReadsBeforeBlock(frames);
        }
    }
    return reads;
}

void CReverb::processStereoStages(const float* in, float* out, int frames, const StageReads& reads)
{
    const int n = frames;
    float v[2][kStageFrames];
    float er[2][2][kStageFrames]; // [channel][output]
    float t0[2][kStageFrames];
    float t1[2][kStageFrames];
    const float delayPosition = m_fPreDelay * m_fSampleRate + 1.f;
    for (int c = 0; c < 2; ++c) {
        for (int i = 0; i < n; ++i) {
            // Frame i of channel c takes noise entry index + 2i + c; the mask wraps the index.
            v[c][i] = in[2 * i + c] + m_pfNoise[(m_iNoiseIndex + 2 * i + c) & (kNoiseLength - 1)];
        }
        m_apPreDelay[c]->PushRead(v[c], v[c], n, delayPosition);
    }
    m_iNoiseIndex = (m_iNoiseIndex + 2 * n) & (kNoiseLength - 1);
    const bool ahead = reads.tanks;
    float sines[kTankSines][kStageFrames];
    // Sine rows are made only when the tanks will run ahead.
    processFront(v, er, n, ahead ? sines : nullptr);
    const bool hold = m_eHold == _HOLD_ON;
    for (int c = 0; c < 2; ++c) {
        for (int d = 0; d < 4; ++d) {
            // Each diffuser runs ahead only if its own read test passed.
            if (reads.diffusers[c][d]) {
                m_apDiffuser[c][d]->ProcessBlockAhead(v[c], v[c], n, nullptr);
            } else {
                m_apDiffuser[c][d]->ProcessBlock(v[c], n);
            }
        }
        // Zeroed after the front and diffusers have advanced on the input, as in processChannel.
        if (hold) {
            std::fill(v[c], v[c] + n, 0.f);
            std::fill(er[c][0], er[c][0] + n, 0.f);
            std::fill(er[c][1], er[c][1] + n, 0.f);
        }
        if (!ahead) {
            processTank(c, v[c], t0[c], t1[c], n, nullptr);
        }
    }
    if (ahead) {
        processTanksAhead(v, t0, t1, n, sines);
    }
    const float w = m_fChannelWeight;
    const float g = m_fWetness;
    const float lateGain = g * m_fLateOut;
    const float earlyGain = g * m_fEarlyOut;
    for (int f = 0; f < n; ++f) {
        const float in0 = in[2 * f];
        const float in1 = in[2 * f + 1];
        out[2 * f] = m_fDry * in0 + lateGain * (w * t0[0][f] + (1.f - w) * t0[1][f]) +
                     earlyGain * (w * er[0][0][f] + (1.f - w) * er[1][0][f]);
        out[2 * f + 1] = m_fDry * in1 + lateGain * ((1.f - w) * t1[0][f] + w * t1[1][f]) +
                         earlyGain * ((1.f - w) * er[0][1][f] + w * er[1][1][f]);
    }
}

// The whole block is averaged over the input channels and pushed first, then read back frame by
// frame.
void CReverb::processMono(const float* in, float* out, int frames)
{
    const int stride = m_iChannels;
    CFracDelay* line = m_apPreDelay[0];
    for (int k = 0; k < frames; ++k) {
        float sum = 0.f;
        for (int c = 0; c < stride; ++c) {
            sum += in[k * stride + c];
        }
        // Three channels of 0.3, 0.6 and 0.0 push 0.3 plus noise.
        line->Push(sum / static_cast<float>(stride) + nextNoise());
    }
    const float g = m_fWetness;
    const float rate = m_fSampleRate;
    // One input channel is used for both dry outputs.
    const int second = stride >= 2 ? 1 : 0;
    if (m_eQuality == kQualityStereo || m_eQuality == kQualityMono) {
        for (int k = 0; k < frames; ++k) {
            // Frame k is frames − k pushes back: of 64 frames, frame 0 reads 64 + pre-delay + 1
            // samples behind, frame 63 reads 1 + pre-delay + 1.
            const float r = static_cast<float>(frames - k);
            float er[2];
            float t0;
            float t1;
            processChannel(0, line->Read((r / rate + m_fPreDelay) * rate + 1.f), er, t0, t1);
            const float in0 = in[k * stride];
            const float in1 = in[k * stride + second];
            out[2 * k] = m_fDry * in0 + g * (m_fEarlyOut * er[0] + m_fLateOut * t0);
            out[2 * k + 1] = m_fDry * in1 + g * (m_fEarlyOut * er[1] + m_fLateOut * t1);
        }
        return;
    }
    // One internal step per m_iFactor frames: 64 frames at quarter rate give 16 steps at r = 64,
    // 60 ... 4; frames past a multiple of the factor add no step.
    const int steps = frames >> m_iShift;
    for (int m = 0; m < steps; ++m) {
        const float r = static_cast<float>(frames - m * m_iFactor);
        float er[2];
        float t0;
        float t1;
        processChannel(0, line->Read((r / rate + m_fPreDelay) * rate + 1.f), er, t0, t1);
        // Wet mixes enter the lines at the internal rate; wetness is applied on the way out.
        m_apUpsample[0]->Push(m_fEarlyOut * er[0] + m_fLateOut * t0);
        m_apUpsample[1]->Push(m_fEarlyOut * er[1] + m_fLateOut * t1);
    }
    const float internal = static_cast<float>(m_iInternalRate);
    for (int k = 0; k < frames; ++k) {
        // Full-rate distance converted to internal samples: 64 frames at 48000 quarter rate
        // (12000) read 17 back for k = 0 and 1.25 for k = 63.
        const float position = static_cast<float>(frames - k) / rate * internal + 1.f;
        const float in0 = in[k * stride];
        const float in1 = in[k * stride + second];
        out[2 * k] = m_fDry * in0 + g * m_apUpsample[0]->Read(position);
        out[2 * k + 1] = m_fDry * in1 + g * m_apUpsample[1]->Read(position);
    }
}

// Splits into kSplitFrames chunks, interleaves each into scratch, runs the interleaved Process and
// writes both out planes back.
int CReverb::Process(float** in, float** out, int frames)
{
    if (frames <= 0) {
        return kDspOk;
    }
    for (int done = 0; done < frames; done += kSplitFrames) {
        const int n = std::min(kSplitFrames, frames - done);
        if (m_iChannels > 2) {
            // Only one- and two-channel planar use is defined; wider input
            // would not fit the scratch block, so the chunk passes dry.
            for (int k = 0; k < n; ++k) {
                m_pfScratchOut[2 * k] = in[0][done + k];
                m_pfScratchOut[2 * k + 1] = in[1][done + k];
            }
        } else {
            for (int k = 0; k < n; ++k) {
                for (int c = 0; c < m_iChannels; ++c) {
                    m_pfScratchIn[k * m_iChannels + c] = in[c][done + k];
                }
            }
            Process(m_pfScratchIn, m_pfScratchOut, n);
        }
        for (int k = 0; k < n; ++k) {
            out[0][done + k] = m_pfScratchOut[2 * k];
            out[1][done + k] = m_pfScratchOut[2 * k + 1];
        }
    }
    return kDspOk;
}

// Stops at the first channel without a pre-delay line, leaving a partly built instance alone from
// there.
void CReverb::Reset()
{
    for (int c = 0; c < m_iProcChannels && m_apPreDelay[c]; ++c) {
        m_apPreDelay[c]->Reset();
        m_apLowPass[c]->Reset();
        m_apLowPass[c]->ClearLadders();
        for (CAllPass* diffuser : m_apDiffuser[c]) {
            diffuser->Reset();
        }
        m_apTank[c][0]->Reset();
        m_apTank[c][1]->Reset();
        m_apEarly[c]->Reset();
        CBassBoost* shelf = m_apBass[c];
        // The shelf's input and output history is cleared directly.
        shelf->m_fX1 = shelf->m_fX2 = shelf->m_fY1 = shelf->m_fY2 = 0.f;
        m_afFeedback[c][0] = 0.f;
        m_afFeedback[c][1] = 0.f;
    }
    // Only non-mono qualities have upsampling lines.
    for (CFracDelay* line : m_apUpsample) {
        if (line) {
            line->Reset();
        }
    }
}

// On and accumulate both pin decay at 1; leaving either restores the decay saved on entry.
int CReverb::SetHold(_Hold_ hold)
{
    // A repeated request returns early, so the saved decay is kept.
    if (hold == m_eHold) {
        return kDspOk;
    }
    const auto holding = [](_Hold_ h) { return h == _HOLD_ON || h == _HOLD_ACCUMULATE; };
    if (holding(hold)) {
        // Saved only when coming from a non-holding state, so moving between on and accumulate
        // keeps the first value.
        if (!holding(m_eHold)) {
            m_fSavedDecay = m_apTank[0][0]->m_fDecay;
        }
        setDecay(1.f);
    } else {
        setDecay(m_fSavedDecay);
    }
    m_eHold = hold;
    return kDspOk;
}

} // namespace fxreverb
