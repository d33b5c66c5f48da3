#pragma once
// What the filters with a modulating engine share (delay, chorus/flanger,
// resonant low-pass, phaser): the oscillator shape, the phase offset between
// channels and the noise flag with their wrappers, pane slots and XML
// attributes ("lfo-type", "phase", "noise-addition"), the deck tempo read
// from the audio thread, and the tempo-division rows.
#include "audio/effects/fx_filter_base.h"

namespace dj::audio {

// A row of a filter's tempo-division list: its label and its length (in bars
// of four beats).
struct FxFilterBpmRow {
    const char* label;
    float length;
};

// The divisions of an oscillator period, in bars: "16 bars" .. "1/16".
inline constexpr int g_bar_bpm_count = 11;
extern const FxFilterBpmRow g_bar_bpm_list[g_bar_bpm_count];

class FxFilterLfoBase : public FxFilterBase {
    Q_OBJECT
public:
    using FxFilterBase::FxFilterBase;

    // The engine's operation under the mutex; its result is kept.
    int SetLfoType(int type);
    int SetLfoPhaseBetweenChannels(int offset);
    int SetAddDenormalNoise(bool add);
    int GetLfoType();
    int GetLfoPhaseBetweenChannels();
    bool GetAddDenormalNoise();

public slots:
    // Both ignore -1 (an emptied combo box).
    void receiveLfoTypeChanged(int type);
    void receivePhaseBetweenChanged(int offset);
    void receiveNosieAdditionChanged(bool add);

protected:
    // Engine hooks, called with `mutex` held.
    virtual int setLfoTypeLocked(int type) = 0;
    virtual int lfoTypeLocked() const = 0;
    virtual int setLfoPhaseLocked(int offset) = 0;
    virtual int lfoPhaseLocked() const = 0;
    virtual int setNoiseLocked(bool add) = 0;
    virtual bool noiseLocked() const = 0;

    // Attributes of a filter type that follow the three oscillator
    // attributes in its element (none by default).
    virtual void loadOwnAttributesLocked(QDomElement const&) {}
    virtual void saveOwnAttributesLocked(QDomElement&) const {}
    // The three attributes, read (each only when it converts) and written.
    void loadLfoAttributesLocked(QDomElement const& element);
    void saveLfoAttributesLocked(QDomElement& element) const;
    // The parameter elements "param1" .. "param<count>", read with the
    // static rows `defaults` and written in order.
    void loadNumberedParamsLocked(QDomElement const& element, const FxFilterMinMaxRow* defaults, int count);
    void saveNumberedParamsLocked(QDomElement& element, int count);
    // The deck's tempo; false for a filter without a deck (a master).
    bool deckTempo(float& bpm) const;
    // The tempo a slider's division is converted with: the deck's, or 90
    // BPM for a master.
    float sliderTempo() const;
    // The oscillator frequency of a division chosen on a slider: one period
    // lasts the division at sliderTempo().
    float sliderFrequency(const FxFilterBpmRow& row) const;
    // A slider's change on row `index` of a filter whose tempo row sets the
    // oscillator frequency: the row's ends, then the value; on the tempo row
    // `value` chooses the division of `list` and one oscillator period lasts
    // that division (sliderFrequency).
    void frequencySliderChanged(int index, float value, float min, float max, const FxFilterBpmRow* list, int count);
    // The list row of bpmIndex, limited to the list.
    static const FxFilterBpmRow& bpmRow(const FxFilterBpmRow* list, int count, int index);
};

} // namespace dj::audio
