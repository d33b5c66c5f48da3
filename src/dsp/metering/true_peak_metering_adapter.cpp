/*
 * Adapts one true-peak meter class to the PPM meter. The constructor creates the meter, configures
 * it at 4.13 times the sample rate and allocates one block per channel. InternPreProcess hands
 * each call's buffer, with the meter and those blocks, to ReplaceByTruePeaks. Both template
 * instantiations are compiled here.
 */
#include "dsp/metering/true_peak_metering_adapter.h"

#include "dsp/base/dsp_result.h"
#include "dsp/metering/fast_true_peak_meter.h"
#include "dsp/metering/fast_true_peak_metering_adapter.h"
#include "dsp/metering/simple_true_peak_meter.h"
#include "dsp/metering/true_peak_blocks.h"

namespace dspMetering {

template <typename TruePeakMeter>
CTruePeakAdapter<TruePeakMeter>::CTruePeakAdapter(int sampleRate, int channels, CMeteringIf::MeterTypes_t /*type*/)
    : CPPM(sampleRate, channels, kMeterTruePeakFast)
{
    m_pMeter = new TruePeakMeter();
    const float rate = static_cast<float>(sampleRate);
    // The target rate is computed in double and then narrowed; for example, 48000 Hz gives 198240
    // Hz.
    const auto upsampledRate = static_cast<float>(static_cast<double>(sampleRate) * 4.13);
    if (!m_pMeter || m_pMeter->Configure(rate, upsampledRate, channels, m_iBlockSize) != kDspOk) {
        setInitError();
    }
    m_ppfBuffers = AllocChannelBuffers(channels, m_iBlockSize);
    if (!m_ppfBuffers) {
        setInitError();
    }
    CMetering::SetParam(kParamAttack, 0.f);
    CMetering::SetParam(kParamRelease, 300.f);
}

template <typename TruePeakMeter>
CTruePeakAdapter<TruePeakMeter>::~CTruePeakAdapter()
{
    delete m_pMeter;
    FreeChannelBuffers(m_ppfBuffers, m_iChannels);
}

template <typename TruePeakMeter>
int CTruePeakAdapter<TruePeakMeter>::InternPreProcess(float* buffer, int frames)
{
    // When the meter or the channel blocks could not be had, the buffer goes on untouched and the
    // call still reports success.
    if (m_pMeter && m_ppfBuffers) {
        ReplaceByTruePeaks(*m_pMeter, m_ppfBuffers, m_iBlockSize, buffer, frames, m_iChannels);
    }
    return kDspOk;
}

template class CTruePeakAdapter<CSimpleTruePeakMeter>;
template class CTruePeakAdapter<CFastTruePeakMeter>;

} // namespace dspMetering
