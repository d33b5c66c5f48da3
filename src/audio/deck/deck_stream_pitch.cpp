// Pitch, tempo and key: the pitch slider, keylock, key shift, pitch reset and
// pitch bend turned into the rate, tempo and key factors of both scratchers.
// A factor that is not finite never reaches them; the previous one stays.
#include "audio/deck/deck_stream.h"

#include "audio/deck/sample_slot.h"
#include "audio/deck/decoding_ring_buffer.h"
#include "audio/deck/scratcher.h"

#include <QtCore/QtGlobal>

#include <algorithm>
#include <cmath>

namespace dj::audio {

namespace {
// Turns slider percents into the scratcher's rate and tempo factors and reads them back as
// percents. Without keylock the pitch percent drives the rate, and with keylock it drives the
// tempo, scaled around the speed the rate already gives. Key shift is a separate factor set from
// semitones, applied only while key shift is on. A pitch reset walks the speed toward zero on a
// 100 ms timer. A pitch bend raises the tempo either for a timer's span or until a zero-amount
// call restores the saved tempo, and without keylock it also moves the rate.
constexpr int kPitchResetIntervalMs = 100;
constexpr double kPitchResetStep = 0.5;  // percent per tick
constexpr float kKeyShiftLimit = 60.0f;  // semitones
constexpr double kSemitonesPerOctave = 12.0;

// Resets a property's takeover state; called before the pitch is moved from code rather than the
// slider (setPitch with resetTakeover, pitch reset start).
void clearTakeover(AudioProperty& property)
{
    property.taken_over = false;
    property.last_ui_value = -1;
}
} // namespace

// With no active scratcher the factor is neutral, 1.0, so speeds read as 0 %.
double BassStream::rateFactor() const
{
    const Scratcher* s = m_scratcher.getScratcher();
    return s ? s->rateFactor() : 1.0;
}

double BassStream::tempoFactor() const
{
    const Scratcher* s = m_scratcher.getScratcher();
    return s ? s->tempoFactor() : 1.0;
}

// Both factors multiply: rate 1.1 and tempo 1.0 give 1.1 × 1.0 × 100 − 100 = 10 %.
float BassStream::speedPercent() const
{
    return float(tempoFactor() * rateFactor() * 100.0 - 100.0);
}

// Every rate change in this file goes through here, including ratios divided by the audio rate,
// which a zero rate would turn into inf or NaN.
void BassStream::applyRate(double factor)
{
    if (std::isfinite(factor))
        m_scratcher.setPitch(float(factor));
}

void BassStream::applyTempo(double factor)
{
    if (std::isfinite(factor))
        m_scratcher.setTempo(float(factor));
}

// With keylock the slider acts on tempo, so the reading is the combined speed; without it, the
// reading is the rate alone.
float BassStream::getPitch() const
{
    return m_keylock ? speedPercent() : getPercentSamplerate();
}

float BassStream::getTempo() const
{
    return speedPercent();
}

float BassStream::getPercentSamplerate() const
{
    // No scratcher or no file reads as -100.
    if (!m_scratcher.getScratcher() || !m_scratcher.getFileBuffer())
        return -100.0f;
    const int rate = m_scratcher.getAudioRate();
    // Whole played samples per second: at 44100 Hz and factor 1.0500001, played is 46305 and the
    // result is 5 %.
    const int played = int(double(rate) * rateFactor());
    return float(double(played) / double(rate) * 100.0 - 100.0);
}

float BassStream::getKey() const
{
    const Scratcher* s = m_scratcher.getScratcher();
    // log2 needs a positive argument, so a missing scratcher or a zero, negative or NaN factor
    // reads as 0 semitones.
    if (!s || !(s->keyFactor() > 0.0))
        return 0.0f;
    // Rounded: 2^(3/12) reads back as 2.9999..., which truncation would give as 2 semitones.
    return float(std::round(kSemitonesPerOctave * std::log2(s->keyFactor())));
}

int BassStream::getSamplerate() const
{
    if (!m_scratcher.getScratcher() || !m_scratcher.getFileBuffer())
        return 0;
    return int(double(m_scratcher.getAudioRate()) * rateFactor());
}

// Clamps to the pitch range, then routes the percent to the tempo (keylock) or the rate. The
// stored value and the emitted property change even when that step fails; length, beat info and
// stretch ratio are refreshed only on success.
bool BassStream::setPitch(float percent, bool resetTakeover)
{
    percent = float(qBound(pitch.min, double(percent), pitch.max));
    if (resetTakeover)
        clearTakeover(pitch);
    const bool ok = m_keylock ? setTempo(percent) : setPercentSamplerate(percent);
    if (m_scratcher.getScratcher()) {
        // Each sample slot receives the deck's current stretch ratio.
        for (BassSample3* slot : std::as_const(m_samples))
            slot->setStrechRatio(float(m_scratcher.getStrechRatio()));
    }
    pitch.value = percent;
    emitAudioProp(AUDIO_pitch, pitch, false);
    if (!ok)
        return false;
    updateLength();
    updateBeatInfo();
    // The published ratio is never below kMinStretchRatio, even when the rate is stopped.
    emit stream_property_changed(AUDIO_stretch_ratio, id, std::max(m_scratcher.getStrechRatio(), kMinStretchRatio));
    return true;
}

bool BassStream::setPercentSamplerate(float percent)
{
    // Fails without a file buffer or outside m_rate's range, and the rate stays as it was; NaN
    // fails both comparisons.
    if (!m_scratcher.getFileBuffer() || !(percent >= m_rate.min && percent <= m_rate.max))
        return false;
    const int rate = m_scratcher.getAudioRate();
    // 44100 Hz at 8 % gives played = 47628 and factor 1.08.
    const int played = int(float(rate) * (percent + 100.0f) / 100.0f);
    applyRate(double(played) / double(rate));
    m_rate.value = percent;
    return true;
}

bool BassStream::setTempo(float percent)
{
    const double p = qBound(m_tempo.min, double(percent), m_tempo.max);
    // Without keylock the map is linear: 8 % gives 1.08. The tempo value is stored in either case;
    // the result only says whether a scratcher exists.
    double factor = p / 100.0 + 1.0;
    if (m_keylock) {
        // The tempo takes over from the speed the rate already gives, so that
        // rate x tempo reaches 1 + max / 100 at the top of the range.
        const double r = rateFactor();
        const double d = (r - 1.0) * 100.0;
        if (p > d) {
            const double k = std::abs((1.0 + m_tempo.max / 100.0) / r);
            factor = 1.0 + (p - d) / (m_tempo.max - d) * (k - 1.0);
        } else {
            const double k = std::abs((1.0 + m_tempo.min / 100.0) / r);
            factor = 1.0 + (p - d) / (d - m_tempo.min) * (1.0 - k);
        }
    }
    applyTempo(factor);
    m_tempo.value = p;
    return m_scratcher.getScratcher() != nullptr;
}

void BassStream::setKeylock(bool on)
{
    // A rate stopped at -100 % leaves the tempo nothing to scale: it starts again from 1.
    if (on && m_scratcher.getScratcher() && rateFactor() == 0.0)
        applyRate(1.0);
    // Must be set before setTempo, which reads m_keylock to choose its mapping.
    m_keylock = on;
    // On: the rate stays and the pitch is reapplied as tempo on top of it. Off: the tempo returns
    // to factor 1 and the pitch goes back into the rate.
    if (on) {
        setTempo(float(pitch.value));
    } else {
        setTempo(0.0f);
        setPercentSamplerate(float(pitch.value));
    }
    emit stream_property_changed(AUDIO_keylock, id, on);
}

bool BassStream::setKey(float semitones)
{
    // NaN becomes 0 because clamp would pass it through; the range is ±60 semitones.
    const float k = std::isnan(semitones) ? 0.0f : std::clamp(semitones, -kKeyShiftLimit, kKeyShiftLimit);
    // Stored and published even while key shift is off or there is no scratcher, so toggleKey can
    // apply it later; false then means it was not applied.
    m_key.value = k;
    emitAudioProp(AUDIO_key, m_key, true);
    if (!m_keyShift || !m_scratcher.getScratcher())
        return false;
    // Equal-tempered semitones: the linear 1 + k/12 would make +6 a fifth and put every step between octaves off key.
    m_scratcher.setKey(std::exp2(double(k) / kSemitonesPerOctave));
    return true;
}

void BassStream::toggleKey(int state)
{
    // A negative state toggles, 0 turns key shift off, and any other value turns it on.
    m_keyShift = state < 0 ? !m_keyShift : state != 0;
    if (m_keyShift) {
        setKey(float(m_key.value));
    } else {
        // With no scratcher, turning off returns before the property is emitted.
        if (!m_scratcher.getScratcher())
            return;
        m_scratcher.setKey(1.0);
    }
    emit stream_property_changed(AUDIO_toggle_key, id, m_keyShift);
}

bool BassStream::setSamplerate(int rate)
{
    if (!m_scratcher.getFileBuffer())
        return false;
    // Sets the rate directly as played rate over audio rate: 48000 on a 44100 Hz stream gives ≈
    // 1.088. pitch and m_rate are left as they were.
    applyRate(double(rate) / double(m_scratcher.getAudioRate()));
    return true;
}

void BassStream::resetSamplerate()
{
    // Plays the track at its own sample rate relative to the audio rate; skipped when the track
    // reports no positive rate.
    const int trackRate = int(trackInfo.mediaInfo.sampleRate);
    if (m_scratcher.getFileBuffer() && trackRate > 0)
        applyRate(double(trackRate) / double(m_scratcher.getAudioRate()));
}

bool BassStream::pitchReset_start()
{
    // Only one reset runs at a time; a second start while the timer exists returns false.
    if (m_pitchResetTimer)
        return false;
    clearTakeover(pitch);
    m_pitchResetTimer = new QTimer(this);
    connect(m_pitchResetTimer, &QTimer::timeout, this, &BassStream::onTimer_pitch_reset);
    m_pitchResetTimer->start(kPitchResetIntervalMs);
    emit stream_property_changed(AUDIO_pitch_reset_started, id, 0);
    return true;
}

void BassStream::pitchReset_stop()
{
    if (!m_pitchResetTimer)
        return;
    // Also called from the timer's own timeout: released once that returns.
    m_pitchResetTimer->stop();
    m_pitchResetTimer->deleteLater();
    // Clearing the pointer at once lets pitchReset_start create a new timer before the old one is
    // released.
    m_pitchResetTimer = nullptr;
    emit stream_property_changed(AUDIO_pitch_reset_stopped, id, 0);
}

void BassStream::onTimer_pitch_reset()
{
    // Reads the live factors rather than pitch.value. Each tick moves 0.5 toward zero and snaps at
    // |p| ≤ 0.5: 1.2 → 0.7 → 0.2 → 0, then stops.
    const double p = m_keylock ? speedPercent() : getPercentSamplerate();
    if (p > kPitchResetStep) {
        setPitch(float(p - kPitchResetStep), false);
    } else if (p < -kPitchResetStep) {
        setPitch(float(p + kPitchResetStep), false);
    } else {
        setPitch(0.0f, false);
        pitchReset_stop();
    }
}

// A bend amount limited so that the pitch plus the bend stays within -100 .. 100 %.
double BassStream::limitedBend(double amount) const
{
    // Pitch 80 % allows bends from -1.8 to 0.2, because 80 + 0.2 × 100 = 100.
    return std::clamp(amount, (-100.0 - pitch.value) / 100.0, (100.0 - pitch.value) / 100.0);
}

bool BassStream::setPitchBend(double amount, int timeMS)
{
    // When not playing, the bend is ignored and reported as handled.
    if (!isPlaying())
        return true;
    m_bendRequest = true;
    // While a timed bend runs, amounts accumulate and only the rate follows here (without
    // keylock); the timer applies the tempo. This is the only path that returns false.
    if (m_pitchBendTimer->isActive()) {
        m_timedBendAmount = limitedBend(m_timedBendAmount + amount);
        if (!m_keylock)
            setPercentSamplerate(float(pitch.value + m_timedBendAmount * 100.0));
        return false;
    }
    if (timeMS >= 1) {
        // The tempo before the bend is kept so that the timer's last tick restores it.
        m_timedBendTempo = tempoFactor();
        m_timedBendAmount = amount;
        m_pitchBendTimer->start(timeMS);
        return true;
    }
    // Zero ends an instant bend: the saved tempo comes back and the rate returns to the pitch.
    if (amount == 0.0) {
        if (m_instantBendAmount == 0.0)
            return true;
        applyTempo(m_instantBendTempo);
        m_instantBendAmount = 0.0;
        if (!m_keylock)
            setPercentSamplerate(float(pitch.value));
        emit stream_property_changed(AUDIO_pitch_bend, id, 0.0);
        return true;
    }
    if (m_instantBendAmount == 0.0)
        m_instantBendTempo = tempoFactor();
    m_instantBendAmount = float(limitedBend(m_instantBendAmount + amount));
    // The tempo moves by this call's amount from the current tempo, bounded by m_tempoLimit: 1.0
    // plus 0.05 gives 1.05.
    applyTempo(std::clamp(tempoFactor() + amount, m_tempoLimit.min, m_tempoLimit.max));
    if (!m_keylock)
        setPercentSamplerate(float(pitch.value + m_instantBendAmount * 100.0));
    emit stream_property_changed(AUDIO_pitch_bend, id, m_instantBendAmount);
    return true;
}

void BassStream::onTimer_pitch_bend()
{
    // A tick after a request applies the saved tempo plus the accumulated amount and clears the
    // request. The next tick without a new request ends the bend, so each further bend call
    // extends it by one interval.
    if (m_bendRequest) {
        applyTempo(std::clamp(m_timedBendTempo + m_timedBendAmount, m_tempoLimit.min, m_tempoLimit.max));
        emit stream_property_changed(AUDIO_pitch_bend, id, m_timedBendAmount);
        m_bendRequest = false;
        return;
    }
    applyTempo(m_timedBendTempo);
    m_pitchBendTimer->stop();
    if (!m_keylock)
        setPercentSamplerate(float(pitch.value));
    emit stream_property_changed(AUDIO_pitch_bend, id, 0.0);
}

} // namespace dj::audio
