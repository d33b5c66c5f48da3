#pragma once
// The base of the nine filter types of the effect chains. A filter wraps one
// engine instance, is one link of an effect's chain, maps the effect's six
// parameters (0 .. 1000) onto its own parameters and reads and writes its
// XML element.
//
// Threads: the audio thread calls SetEffectParam and Process on the chain
// head and effectWasTurnedOff; control threads call the setters, LoadConfig,
// SaveConfig, SetSampleRate and duplication. `mutex` guards the engine,
// `paramMap` and the range rows. The audio thread only tries it: a busy
// filter passes that block on unprocessed, and an effect parameter it could
// not apply is applied before its next block. Code holding the mutex calls
// the engine through the *Locked hooks, never through the locking wrappers.
#include "audio/effects/fx_filter_range.h"
#include "audio/effects/fx_filter_types.h"

#include <QHash>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QVector>

#include <array>
#include <atomic>
#include <utility>

class QDomElement;
class QWidget;

namespace dj::audio {

class FxFilterBase : public QObject {
    Q_OBJECT
public:
    FxFilterBase(float sampleRate, int channels);
    // The copy's base state: isCopy set, the source's rate and channels.
    explicit FxFilterBase(const FxFilterBase* source);
    ~FxFilterBase() override;

    // Processes a block (the chain works in place) and then the rest of the
    // chain while the result is 0; the result code.
    virtual int Process(float** in, float** out, int frames);
    virtual float GetParam(int index);
    virtual int SetParam(int index, float value);
    // Writes the filter's element under `mutex` (saveConfigLocked).
    virtual void SaveConfig(QDomElement& element);
    virtual void LoadConfig(QDomElement const& element) = 0;
    virtual int SetBypass(bool bypass);
    virtual bool GetBypass();
    virtual int Reset();
    virtual QWidget* GetSettingsUi(QWidget* parent) = 0;
    virtual QString filterIDString() const = 0;
    virtual FxFilterBaseType_enum filterID() const = 0;
    // Sets parameter `index` from an effect-scale position; the position the
    // new value stands at (0 when unchanged, a tempo row or a zero-width row).
    virtual int setParamFromUI(int index, int position);
    virtual bool SetSampleRate(int rate) = 0;
    virtual void effectWasTurnedOff();

    // The filter of `name` (exact, case-sensitive) or of `type`; null for a
    // name or type outside the type table.
    static FxFilterBase* CreateFilterInstance(const QString& name, float sampleRate, int channels);
    static FxFilterBase* CreateFilterInstance(FxFilterBaseType_enum type, float sampleRate, int channels);
    // A copy of `source` with its own engine and the source's state; null
    // for a null source or a type outside the type table.
    static FxFilterBase* DuplicateFilterInstance(FxFilterBase* source);

    static float computeValueFromUI(int position, float min, float centre, float max, bool integer);
    static float computeBpmFromUI(int position, float min, float centre, float max, bool integer);
    // The tempo-list index of a position for a list of 2 * centre + 1 entries
    // centred on `centre`, limited to the list.
    static int bpmIndexFromUI(int position, int centre, bool integer);
    // The position (0 .. 1000) of `value` in a row; 0 for a zero-width row.
    static int positionInRow(float value, float min, float max);
    static QString stringFromIntVector(QVector<int> const& values);
    static QVector<int> intVectorFromString(QString const& text);
    // A float attribute's text: shortest form with up to 6 significant digits.
    static QString floatText(float value);

    // Drives the mapped filter parameters of this filter and of the rest of
    // the chain from effect parameter `effectParam` (0 .. 5); the number of
    // filter parameters addressed.
    int SetEffectParam(int effectParam, float value);
    void updateParamMap(int effectParamNumber, int filterParamNumber);
    QVector<int> getEffectMapingsForFilterParam(int filterParam);
    void setCurrentDeckBPM(double* bpm) { deckBpm = bpm; }
    void setSkipFilter(bool skip) { skipFilter.store(skip); }
    // Takes a master filter's pane away and destroys it; later requests
    // build no new one. Nothing for a copy or without a pane.
    void releaseSettingsUi();

    // Set and cleared by the owning effect only.
    FxFilterBase* nextFilter = nullptr;

    int getLastResult() const { return lastResult.load(); }
    float getSampleRate() const { return sampleRate.load(); }
    int getChannels() const { return channels; }
    bool getIsCopy() const { return isCopy; }
    int getBpmIndex() const { return bpmIndex.load(); }

protected:
    // Engine hooks, called with `mutex` held; each returns the engine's code.
    virtual bool hasEngineLocked() const = 0;
    virtual int processLocked(float** in, float** out, int frames) = 0;
    virtual float paramLocked(int index) const = 0;
    virtual int setParamLocked(int index, float value) = 0;
    // Sets parameter `index` to a value derived from an effect-scale
    // position (setParamFromUI); a filter parameter that is no engine
    // parameter sets its own way.
    virtual int setUIValueLocked(int index, float value) { return setParamLocked(index, value); }
    virtual int setBypassLocked(bool bypass) = 0;
    virtual bool bypassLocked() const = 0;
    virtual int resetLocked() = 0;
    // Row `index` of the filter's range table, null outside it.
    virtual FxFilterMinMaxRow* rangeRow(int index) = 0;
    // The centre of the filter's tempo list (0 without one).
    virtual int tempoDivisionCentre() const { return 0; }
    // False while the filter passes blocks on without its engine.
    virtual bool runsEngine() const { return true; }
    // Whether an effect position on `row` gives whole numbers.
    virtual bool wholeNumbersFromUI(FxFilterMinMaxRow const& row) const { return row.isInt; }

    // The filter's element, written with `mutex` held.
    virtual void saveConfigLocked(QDomElement&) {}
    // Takes the range rows of `master`, a filter of the same class, whose
    // mutex the caller holds.
    virtual void copyRangesLocked(FxFilterBase&) {}
    // The copy constructors' state transfer: the master's rows and state in
    // one pass through a "filter" element, so the copy never sees a
    // half-changed row or map.
    void takeStateOf(FxFilterBase& master);
    // The sample-rate change of the filters: a new engine for `rate`, which
    // `carry(old, fresh)` fills from the old one (null when there was none),
    // installed under `mutex`; the old one is destroyed. True in every case.
    template <class Engine, class Carry>
    bool replaceEngineForRate(Engine*& engine, int rate, Carry carry);

    int setParamFromUILocked(int index, int position);
    QVector<int> mappingsLocked(int filterParam) const;
    // "enabled": bypass = (value is 0) when it converts.
    void loadEnabledLocked(QDomElement const& element);
    // One parameter element: range ends (`defaults` when they do not
    // convert), value (the default row's min when it does not convert) and
    // mappings.
    void loadParamLocked(QDomElement const& param, int index, FxFilterMinMaxRow const& defaults);
    // One parameter element: value, range ends and mappings; a tempo row
    // writes its division index as the value and no range ends.
    void saveParamLocked(QDomElement& element, QString const& name, int index);
    // The pane slots' filter-side work for parameter `index`.
    void paramChangedFromUI(int index, float value, float min, float max);
    void enableFromUI(bool enabled);
    // Records the result of an engine call.
    int keep(int result);

    // The settings-pane pattern, served by the installed pane builder
    // (fx_pane_builder.h); each does nothing without one. The pane of a
    // master, built on the first request and kept; a copy has none.
    QWidget* settingsPane(QWidget* parent);
    // A copy connects the master's pane to itself, under the master's mutex,
    // so a pane released meanwhile is never reached.
    void sharePaneOf(FxFilterBase& master);
    void connectPane();
    void refreshPane();
    void redrawPaneCurve();

    std::atomic<int> lastResult{0};
    std::atomic<float> sampleRate;
    int channels;
    bool isCopy = false;
    QHash<int, QVector<int>> paramMap;
    double* deckBpm = nullptr;
    float lastBpm = 90.0f;
    std::atomic<int> bpmIndex{0};
    std::atomic<bool> skipFilter{false};
    mutable QMutex mutex;
    // The master's pane (guarded by `mutex`); owned by the filter through
    // the pane builder.
    QWidget* pane = nullptr;
    bool paneReleased = false;

private:
    static constexpr int kEffectParams = 6;
    int applyEffectParamLocked(int effectParam, int position);
    void applyPendingLocked();

    // Effect parameters the audio thread could not apply (the mutex was
    // busy): a bit per parameter and the last value.
    std::atomic<int> pendingMask{0};
    std::array<std::atomic<float>, kEffectParams> pendingValue{};
};

template <class Engine, class Carry>
bool FxFilterBase::replaceEngineForRate(Engine*& engine, int rate, Carry carry)
{
    if (float(rate) == getSampleRate()) {
        return true;
    }
    Engine* fresh = nullptr;
    const int created = Engine::CreateInstance(fresh, float(rate), channels);
    {
        QMutexLocker lock(&mutex);
        keep(created);
        if (fresh == nullptr) {
            return true;
        }
        carry(static_cast<const Engine*>(engine), *fresh);
        std::swap(engine, fresh);
        sampleRate.store(float(rate));
    }
    if (fresh != nullptr) {
        keep(Engine::DestroyInstance(fresh));
    }
    return true;
}

} // namespace dj::audio
