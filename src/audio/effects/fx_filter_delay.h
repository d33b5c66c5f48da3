#pragma once
// The "Delay" filter: one delay engine (lines for 8 s, no modulation range)
// with nine filter parameters. While its mean delay is in tempo mode (row 2's
// isBpm) the delay time is a division of the deck's tempo, and every change
// of it is hidden behind a fade through the dry signal: the output fades to
// the dry input over the transition length, the engine's delay switches,
// and the echo fades back in.
#include "audio/effects/fx_filter_lfo_engine.h"

#include <array>
#include <atomic>
#include <vector>

#include "dsp/effects/delay/delay_if.h"

namespace dj::audio {

using FxFilterDelay_minmax_struct = FxFilterMinMaxRow;
inline constexpr int FxFilterDelay_minmax_count = 9;
extern const FxFilterDelay_minmax_struct FxFilterDelay_minmax[FxFilterDelay_minmax_count];

// The mean delay's divisions, as fractions of a bar of four beats.
inline constexpr int g_delay_bpm_count = 7;
extern const FxFilterBpmRow g_delay_bpm_list[g_delay_bpm_count];

// The longest delay, in seconds, whose tap stays inside the lines of an
// engine built for 8 s at the rate of the latest filter constructed.
extern std::atomic<float> g_actual_max_delay;

class FxFilterDelay : public FxFilterLfoEngine<CDelayIf, CDelayIf::DelParameter_t> {
    Q_OBJECT
public:
    // The length of a delay change's fade, in ms (150 unless the setting
    // "delay-transition-duration-in-ms" read by a constructor said otherwise).
    static std::atomic<int> TRANSITION_DURATION_IN_MILISECONDS;

    FxFilterDelay(float sampleRate, int channels);
    // A per-deck copy: own engine, the master's state and pane.
    explicit FxFilterDelay(FxFilterDelay* master);
    ~FxFilterDelay() override;

    void LoadConfig(QDomElement const& element) override;
    QWidget* GetSettingsUi(QWidget* parent) override;
    QString filterIDString() const override;
    FxFilterBaseType_enum filterID() const override;
    bool SetSampleRate(int rate) override;
    // Silences the engine (lines, oscillators, feedback), then passes the
    // call on. On the audio thread: when a control thread holds the filter,
    // the engine is silenced before its next block instead.
    void effectWasTurnedOff() override;

    FxFilterDelay_minmax_struct rangeRowCopy(int index);
    // The fade state, in samples.
    int transitionLength();
    int transitionPosition();
    // The delay time last given to the engine in tempo mode, seconds.
    float tempoDelay();

    // Pane parts, forwarded to the installed pane builder (nothing without one).
    void doUIConnects();
    void updateUI();

public slots:
    void receiveEnableFilter(bool enabled);
    void receiveResetFilter(bool);
    void receiveParam1Changed(float value, float min, float max, int mask);
    void receiveParam2Changed(float value, float min, float max, int mask);
    void receiveParam3Changed(float value, float min, float max, int mask);
    void receiveParam4Changed(float value, float min, float max, int mask);
    void receiveParam5Changed(float value, float min, float max, int mask);
    void receiveParam6Changed(float value, float min, float max, int mask);
    void receiveParam7Changed(float value, float min, float max, int mask);
    void receiveParam8Changed(float value, float min, float max, int mask);
    void receiveParam9Changed(float value, float min, float max, int mask);
    void receiveParam1MappingChanged(int index);
    void receiveParam2MappingChanged(int index);
    void receiveParam3MappingChanged(int index);
    void receiveParam4MappingChanged(int index);
    void receiveParam5MappingChanged(int index);
    void receiveParam6MappingChanged(int index);
    void receiveParam7MappingChanged(int index);
    void receiveParam8MappingChanged(int index);
    void receiveParam9MappingChanged(int index);
    // Tempo mode of the mean delay on or off; the delay in force stays.
    void receiveUseBPM(bool checked);

protected:
    int processLocked(float** in, float** out, int frames) override;
    FxFilterMinMaxRow* rangeRow(int index) override;
    int tempoDivisionCentre() const override { return 3; }

private:
    static void readTransitionSetting();
    void makeEngine();
    void makeDryBuffers();
    int lengthFor(float rate) const;
    void saveConfigLocked(QDomElement& element) override;
    void copyRangesLocked(FxFilterBase& master) override;
    void sliderChanged(int index, float value, float min, float max);
    // The delay time the deck's tempo and the division ask for; the time in
    // force when the tempo is unusable (0, negative, not finite).
    float tempoTarget() const;
    // The tempo-mode processing of frames <= the dry buffers' capacity,
    // starting at sample `from` of the buffers.
    int tempoBlockLocked(float** in, float** out, int from, int frames);
    int engineRunLocked(float** in, float** out, int from, int frames);
    // Blends `frames` samples of channels 0 and 1 from sample `from` with the
    // dry copy (from dryFrom), the dry share going from first in steps of `step`.
    void blendDryLocked(float** out, int from, int dryFrom, int frames, int first, int step);

    std::array<FxFilterDelay_minmax_struct, FxFilterDelay_minmax_count> minmax;
    int transitionPos = 0;
    int transitionLen = 0;
    std::array<std::vector<float>, 2> dry;
    // Channel pointers of the engine calls on part of a block.
    std::vector<float*> inAt;
    std::vector<float*> outAt;
    std::atomic<bool> resetPending{false};
};

} // namespace dj::audio
