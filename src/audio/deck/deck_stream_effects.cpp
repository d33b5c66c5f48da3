// The deck's two effect banks: per bank the deck's copies of the master
// effects, the slot list, the enabled flag and the wetness, plus the current
// effect. Each bank runs on the deck mixer between a dry copy and a wet/dry
// mix: bank b's DSPs sit at 1000 (b + 1) + 1 (dry copy), 1000 (b + 1) (its
// effects) and 1000 (b + 1) - 1 (mix), so bank 1 runs before bank 0.
#include "audio/deck/deck_stream.h"

#include "app/base/app_settings.h"
#include "app/base/outside_input.h"
#include "app/vocabulary/ui_value_scale.h"
#include "audio/effects/c_audio_effect_chain.h"
#include "audio/effects/config_document.h"
#include "audio/effects/effect_config.h"
#include "platform/sound/sound.h"
#include "rt/rt_assert.h"

#include <QtCore/QDebug>
#include <QtCore/QFile>
#include <QtXml/QDomDocument>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace dj::audio {

namespace {
// The dry copy holds up to this many floats at rates up to 44100 Hz. Above that, rate * 2 / 10 is
// used; 48000 Hz gives 9600 floats.
constexpr int kDryBufferLowRate = 44100;
constexpr int kDryBufferLowRateSize = 8820;
// Bank 0 sits at priority 1000 and bank 1 at 2000. The dry copy and the mix sit one above and one
// below each, so every bank's effects run between its own copy and mix.
constexpr int kBankPriorityStep = 1000;
// Parameters kept per effect record. Effects with more parameters are cut to this count everywhere
// below, and effects with fewer still carry this many records.
constexpr int kEffectParams = 6;

// Valid banks run from 0 to kEffectBanks - 1. Every public bank method returns early or reports
// false for any other bank.
bool validBank(int bank) { return bank >= 0 && bank < BassStream::kEffectBanks; }

int bankPriority(int bank) { return kBankPriorityStep * (bank + 1); }

// The descriptor's parameter record for `value` of `property`.
void describeParam(AUDIOEffectParam& param, const AudioProperty& property, double value)
{
    param.value = value;
    // uiValue is the control position for the value within the property's range.
    // ModifyEffectParamLimits later reads it back as the position to clamp.
    param.uiValue = AudioValue2UIValue(value, property.min, property.max);
}

// The parameter ranges document: its type, the file it is written to (in the
// current folder) and what a read accepts of it.
const QString kEffectsDocType = QStringLiteral("effects.xml");
const QString kEffectsXmlFile = QStringLiteral("test.xml");
// A read refuses a document larger than 1 MiB, nested deeper than eight elements, or holding a
// value longer than 4096 characters.
constexpr qint64 kEffectsXmlMaxBytes = 1024 * 1024;
constexpr int kEffectsXmlMaxDepth = 8;
constexpr qsizetype kEffectsXmlMaxValue = 4096;
const QString kContentTag = QStringLiteral("content");
const QString kEffectTag = QStringLiteral("effect");
const QString kParameterTag = QStringLiteral("parameter");
const QString kNameAttribute = QStringLiteral("name");
const QString kMinTag = QStringLiteral("minValue");
const QString kMaxTag = QStringLiteral("maxValue");
const QString kDefaultTag = QStringLiteral("defaultValue");

// Numbers are written with six fixed decimals, so 0.5 becomes "0.500000". readNumber trims and
// parses that text back.
void appendNumber(QDomDocument& document, QDomElement& parent, const QString& tag, double value)
{
    QDomElement element = document.createElement(tag);
    element.appendChild(document.createTextNode(QString::number(value, 'f', 6)));
    parent.appendChild(element);
}

// The element written holds one "parameter" with the name attribute and the minimum, maximum and
// default children. The current value is not written, and readRange reads back exactly these three
// tags.
QDomElement parameterElement(QDomDocument& document, const QString& name, const AudioProperty& range)
{
    QDomElement parameter = document.createElement(kParameterTag);
    parameter.setAttribute(kNameAttribute, name);
    appendNumber(document, parameter, kMinTag, range.min);
    appendNumber(document, parameter, kMaxTag, range.max);
    appendNumber(document, parameter, kDefaultTag, range.default_value);
    return parameter;
}

// The number of the child `tag` of `parameter`: false unless it is a finite number.
bool readNumber(const QDomElement& parameter, const QString& tag, double& number)
{
    const QDomElement element = parameter.firstChildElement(tag);
    bool ok = false;
    number = element.text().trimmed().toDouble(&ok);
    return !element.isNull() && ok && std::isfinite(number);
}

// The range of a "parameter" element: false unless all three numbers are
// there and the default lies within the minimum and the maximum.
bool readRange(const QDomElement& parameter, AudioProperty& range)
{
    double low = 0.0;
    double high = 0.0;
    double fallback = 0.0;
    // Since low <= fallback <= high, a minimum above the maximum is refused as well. For example,
    // min 0, max 1 and default 2 fails, and range keeps its old values, including its untouched
    // current value.
    if (!readNumber(parameter, kMinTag, low) || !readNumber(parameter, kMaxTag, high) ||
        !readNumber(parameter, kDefaultTag, fallback) || !(low <= fallback && fallback <= high))
        return false;
    range.min = low;
    range.max = high;
    range.default_value = fallback;
    return true;
}

// The compiled-in documents are read as they are; any other path only when it
// is a regular file, never blocking on a pipe.
bool openEffectsXml(const QString& path, QFile& file)
{
    // A path starting with ':' is a Qt resource. It is opened directly after
    // registerConfigDocuments, without the regular-file check that other paths go through.
    if (path.startsWith(QLatin1Char(':'))) {
        registerConfigDocuments();
        file.setFileName(path);
        return file.open(QIODevice::ReadOnly);
    }
    // The error text is discarded: only an Opened result lets the read go on.
    QString error;
    return openRegularFile(path, file, error) == OutsideOpen::Opened;
}

// The document at `path` when it passes the shape checks and parses.
bool readEffectsXml(const QString& path, QDomDocument& document)
{
    QFile file;
    QByteArray data;
    if (!openEffectsXml(path, file) || !readAtMost(file, kEffectsXmlMaxBytes, data))
        return false;
    // found() reports a shape violation, so a document that breaks any limit above is refused
    // before it is parsed.
    if (checkXmlShape(data, kEffectsXmlMaxDepth, XmlDoctype::WithoutEntities, kEffectsXmlMaxValue).found())
        return false;
    return bool(document.setContent(data));
}

// The "effect" element named `name` of the document's "content" root; null
// when there is none.
QDomElement effectElement(const QDomDocument& document, const QString& name)
{
    const QDomElement root = document.documentElement();
    if (root.tagName() != kContentTag)
        return {};
    // Only direct "effect" children of the root are searched. If two share a name, the first one
    // wins.
    for (QDomElement e = root.firstChildElement(kEffectTag); !e.isNull(); e = e.nextSiblingElement(kEffectTag))
        if (e.attribute(kNameAttribute) == name)
            return e;
    return {};
}
}  // namespace

// This runs on the deck mixer at the bank priority + 1, before the bank's effects. It copies the
// untouched block into the bank's dry buffer, so 1024 bytes stores 256 floats. A block larger than
// the buffer is cut to capacity, and `stored` tells the mix how much is valid.
void DryStreamDSPProc(snd::Handle, snd::Handle, float* samples, std::uint32_t bytes, void* user)
{
    auto* bank = static_cast<EffectBankDsp*>(user);
    const int values = int(bytes / sizeof(float));
    RT_ASSERT(values <= bank->capacity);
    bank->stored = std::min(values, bank->capacity);
    std::memcpy(bank->dry.get(), samples, std::size_t(bank->stored) * sizeof(float));
}

// This runs after the bank's effects and blends the processed block with the dry copy. With
// wetness 0.25, an effect sample of 0.8 and a dry sample of 0.4, the result is 0.25 * 0.8 + 0.75 *
// 0.4 = 0.5. At wetness 0 the output equals the dry copy.
void WetStreamDSPProc(snd::Handle, snd::Handle, float* samples, std::uint32_t bytes, void* user)
{
    auto* bank = static_cast<EffectBankDsp*>(user);
    const float wet = bank->wetness.load(std::memory_order_relaxed);
    const float dry = 1.0f - wet;
    // Only values covered by the last dry copy are mixed. The rest of a longer block, and an odd
    // final value left by the pairwise loop, stay fully wet.
    const int values = std::min(int(bytes / sizeof(float)), bank->stored);
    const float* kept = bank->dry.get();
    for (int k = 0; k + 1 < values; k += 2) {
        samples[k] = wet * samples[k] + dry * kept[k];
        samples[k + 1] = wet * samples[k + 1] + dry * kept[k + 1];
    }
}

// This allocates each bank's dry buffer and starts it fully dry. It must run before resetEffects
// installs the two procedures, which write and read these buffers through the bank's
// EffectBankDsp.
void BassStream::initEffects()
{
    const int rate = dj::global_settings.sound_params.get().sample_rate;
    const int size = rate <= kDryBufferLowRate ? kDryBufferLowRateSize : rate * 2 / 10;
    for (int bank = 0; bank < kEffectBanks; ++bank) {
        EffectBankDsp& dsp = m_bankDsp[std::size_t(bank)];
        dsp.dry = std::make_unique<float[]>(std::size_t(size));
        dsp.capacity = size;
        dsp.stored = 0;
        dsp.wetness.store(0.0f);
        bankWetness[std::size_t(bank)].value = 0.0;
    }
    m_currentEffect = 0;
}

// Each record owns its chain, which is deleted here. The records, the slot lists and the macro
// snapshots are all emptied; the dry buffers are kept.
void BassStream::deleteEffects()
{
    for (int bank = 0; bank < kEffectBanks; ++bank) {
        m_macroSnapshot[std::size_t(bank)] = MacroSnapshot();
        for (BassEffect& record : bankEffects[std::size_t(bank)]) {
            delete record.effect;
            record.effect = nullptr;
        }
        bankEffects[std::size_t(bank)].clear();
        effectOrder[std::size_t(bank)].clear();
    }
}

// This installs the dry copy and the mix on the current deck mixer and moves every chain to that
// mixer and the output rate. It then switches each chain on or off by its descriptor's active flag
// at the bank's priority. `stored` is zeroed, so the mix blends nothing until a fresh dry copy
// arrives.
void BassStream::resetEffects()
{
    for (int bank = 0; bank < kEffectBanks; ++bank) {
        const int priority = bankPriority(bank);
        EffectBankDsp* dsp = &m_bankDsp[std::size_t(bank)];
        dsp->stored = 0;
        snd::channelSetDSP(m_deckMixer, &DryStreamDSPProc, dsp, priority + 1);
        snd::channelSetDSP(m_deckMixer, &WetStreamDSPProc, dsp, priority - 1);
        for (BassEffect& record : bankEffects[std::size_t(bank)]) {
            if (!record.effect)
                continue;
            record.effect->SetSampleRate(m_outputRate);
            record.effect->SetChannel(unsigned(m_deckMixer));
            record.effect->ActivateEffect(record.descriptor.active, priority);
        }
    }
}

// Every parameter is set back to its default through ModifyEffectParam, which updates the chain
// and the descriptor. Each effect is then marked inactive in its descriptor only.
void BassStream::resetEffectsToDefault()
{
    for (int bank = 0; bank < kEffectBanks; ++bank) {
        QVector<BassEffect>& effects = bankEffects[std::size_t(bank)];
        for (int i = 0; i < effects.size(); ++i) {
            if (effects[i].effect)
                effects[i].effect->SetChannel(unsigned(m_deckMixer));
            for (int param = 0; param < kEffectParams; ++param)
                ModifyEffectParam(i, param, float(effects[i].params[std::size_t(param)].default_value), bank);
            effects[i].descriptor.active = false;
        }
    }
}

void BassStream::saveEffects() {}

// Only bank 0 is written. An effect without a chain still writes six parameters named "1" to "6".
// The method returns false when the file cannot be opened or is written short.
bool BassStream::createEffectsXml()
{
    QDomDocument document(kEffectsDocType);
    QDomElement content = document.createElement(kContentTag);
    document.appendChild(content);
    for (const BassEffect& record : std::as_const(bankEffects[0])) {
        QDomElement effect = document.createElement(kEffectTag);
        effect.setAttribute(kNameAttribute, record.descriptor.name);
        const int params = record.effect ? std::min(record.effect->GetNumParams(), kEffectParams) : kEffectParams;
        for (int j = 0; j < params; ++j) {
            const QString name = record.effect ? record.effect->GetParamName(j) : QString::number(j + 1);
            effect.appendChild(parameterElement(document, name, record.params[std::size_t(j)]));
        }
        content.appendChild(effect);
    }
    QFile file(kEffectsXmlFile);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const QByteArray text = document.toByteArray();
    return file.write(text) == text.size();
}

bool BassStream::loadEffectsXml(BassEffect* record)
{
    // With no path given, the compiled-in document kEffectsDocument is read.
    return loadEffectsXml(record, QString::fromLatin1(kEffectsDocument));
}

// This finds the effect element by the record's descriptor name and reads up to six parameter
// elements in document order. Parameters past the last one read keep their ranges. The current
// values stay as they are, but their uiValue is recomputed against the new ranges.
bool BassStream::loadEffectsXml(BassEffect* record, const QString& path)
{
    QDomDocument document;
    if (!record || !readEffectsXml(path, document))
        return false;
    const QDomElement effect = effectElement(document, record->descriptor.name);
    if (effect.isNull())
        return false;
    // Every range is checked before the first is taken: a bad one changes nothing.
    std::array<AudioProperty, kEffectParams> ranges = record->params;
    int read = 0;
    for (QDomElement p = effect.firstChildElement(kParameterTag); !p.isNull() && read < kEffectParams;
         p = p.nextSiblingElement(kParameterTag), ++read) {
        if (!readRange(p, ranges[std::size_t(read)]))
            return false;
    }
    record->params = ranges;
    for (int j = 0; j < read; ++j)
        describeParam(record->descriptor.params[j], ranges[std::size_t(j)], ranges[std::size_t(j)].value);
    return true;
}

void BassStream::addVstEffect(QString) {}

// An invalid bank counts as empty.
int BassStream::effectCount(int bank) const { return validBank(bank) ? int(bankEffects[std::size_t(bank)].size()) : 0; }

void BassStream::updateCustomEffects(EffectConfig* config)
{
    m_effectConfig = config;
    if (!config)
        return;
    // Masters already in the config are added by index until getEffect returns null, and only then
    // are the change signals connected. A null config is stored but connects nothing.
    for (int i = 0; CAudioEffectChain* master = config->getEffect(i); ++i)
        receiveCustomEffectListElementAdded(master);
    connect(config, &EffectConfig::customEffectListElementAdded, this,
            &BassStream::receiveCustomEffectListElementAdded);
    connect(config, &EffectConfig::customEffectListElementAboutToBeRemoved, this,
            &BassStream::receiveCustomEffectListElementAboutToBeRemoved);
    connect(config, &EffectConfig::customEffectEdit, this, &BassStream::receiveCustomEffectListElementEdited);
}

// Each bank gets its own chain built from the master at that bank's priority, with defaults
// restored and up to six parameter ranges taken from it. descriptor.number is the record's index
// in the bank. The new record is not placed in the slot list. Each bank is reported as soon as its
// record is appended.
void BassStream::receiveCustomEffectListElementAdded(CAudioEffectChain* master)
{
    if (!master)
        return;
    for (int bank = 0; bank < kEffectBanks; ++bank) {
        QVector<BassEffect>& effects = bankEffects[std::size_t(bank)];
        BassEffect record;
        record.effect = new CAudioEffectChain(master, bankPriority(bank));
        record.effect->restoreDefaults();
        record.effect->setCurrentDeckBPM(currentTempoAddress());
        record.descriptor.number = int(effects.size());
        record.descriptor.name = record.effect->GetName();
        record.descriptor.active = false;
        const int params = std::min(record.effect->GetNumParams(), kEffectParams);
        for (int j = 0; j < params; ++j) {
            AudioProperty& property = record.params[std::size_t(j)];
            property = AudioProperty(record.effect->GetParamMin(j), record.effect->GetParamMax(j),
                                     record.effect->GetParamDefault(j));
            describeParam(record.descriptor.params[j], property, property.value);
        }
        if (m_deckMixer)
            record.effect->SetChannel(unsigned(m_deckMixer));
        effects.append(record);
        sendEffects(bank);
    }
}

// Records are matched by the master's uid, and only the name is copied over. A bank with no match
// reports nothing.
void BassStream::receiveCustomEffectListElementEdited(CAudioEffectChain* master)
{
    if (!master)
        return;
    const QString name = master->GetName();
    for (int bank = 0; bank < kEffectBanks; ++bank) {
        bool matched = false;
        for (BassEffect& record : bankEffects[std::size_t(bank)]) {
            if (!record.effect || record.effect->getUid() != master->getUid())
                continue;
            record.effect->SetName(name);
            record.descriptor.name = name;
            matched = true;
        }
        if (matched)
            sendEffects(bank);
    }
}

// Every record in a bank with the master's uid is deleted, and the slot list is repaired after
// each erase. A bank without a match is logged rather than reported.
void BassStream::receiveCustomEffectListElementAboutToBeRemoved(CAudioEffectChain* master)
{
    if (!master)
        return;
    // The current effect is one index for both banks, which hold the same
    // masters: only the first bank that erases moves it.
    bool currentMoved = false;
    for (int bank = 0; bank < kEffectBanks; ++bank) {
        QVector<BassEffect>& effects = bankEffects[std::size_t(bank)];
        bool matched = false;
        for (int i = 0; i < effects.size();) {
            if (!effects[i].effect || effects[i].effect->getUid() != master->getUid()) {
                ++i;
                continue;
            }
            delete effects[i].effect;
            effects.remove(i);
            repairSlotsAfterErase(bank, i, !currentMoved);
            currentMoved = true;
            matched = true;
        }
        if (matched)
            sendEffects(bank);
        else
            qDebug() << "recevied remove effect but the effect UID was not found!!";
    }
}

// After effect `erased` left the bank: slot entries (and the current effect)
// that named a later effect follow it down by one; entries left beyond the
// list name its last effect; the current effect beyond the list becomes the
// first slot's (-1 without slots); the slot list loses its last entry.
void BassStream::repairSlotsAfterErase(int bank, int erased, bool moveCurrent)
{
    // Example: effects 0 to 3, then effect 1 is erased, so length is 3. Entries [1, 3] become [1,
    // 2]; the entry equal to the erased index now names the effect that moved into its place. The
    // last entry is then dropped, leaving [1]. A current effect of 3 becomes 2.
    const int length = int(bankEffects[std::size_t(bank)].size());
    QVector<int>& entries = effectOrder[std::size_t(bank)];
    for (int& entry : entries) {
        if (entry > erased)
            --entry;
        if (entry >= length)
            entry = length - 1;
    }
    if (moveCurrent) {
        if (m_currentEffect > erased)
            --m_currentEffect;
        if (m_currentEffect >= length)
            m_currentEffect = entries.isEmpty() ? -1 : entries.first();
    }
    if (!entries.isEmpty())
        entries.removeLast();
}

// The value reaches the chain first, then the stored property and the descriptor. It is not
// clamped to the property's range. Out-of-range effect, parameter or bank indices return false and
// change nothing.
bool BassStream::ModifyEffectParam(int effect, int param, float value, int bank)
{
    if (!validBank(bank) || param < 0 || param >= kEffectParams)
        return false;
    QVector<BassEffect>& effects = bankEffects[std::size_t(bank)];
    if (effect < 0 || effect >= effects.size())
        return false;
    BassEffect& record = effects[effect];
    if (record.effect)
        record.effect->ModifyParam(param, value);
    AudioProperty& property = record.params[std::size_t(param)];
    property.value = double(value);
    describeParam(record.descriptor.params[param], property, double(value));
    return true;
}

bool BassStream::ModifyEffectParamLimits(int effect, int param, double a, double b, int bank)
{
    if (!validBank(bank) || param < 0 || param >= kEffectParams || effect < 0 ||
        effect >= bankEffects[std::size_t(bank)].size())
        return false;
    BassEffect& record = bankEffects[std::size_t(bank)][effect];
    // The limits may come in either order.
    const float low = float(std::min(a, b));
    const float high = float(std::max(a, b));
    const float position = float(record.descriptor.params[param].uiValue);
    // A position already within the limits leaves the value alone, so false here does not mean
    // failure. Example: uiValue 0.9 with limits 0.6 and 0.2 clamps to 0.6. That position is turned
    // back into a value for the property, which is then applied.
    if (position >= low && position <= high)
        return false;
    control_value clamped;
    clamped.kind = VALUE_set;
    clamped.value = double(std::clamp(position, low, high));
    const double value = getNewAudioPropertyValue(clamped, &record.params[std::size_t(param)], -1.0, false);
    return ModifyEffectParam(effect, param, float(value), bank);
}

AUDIOEffectBankActivationStatus BassStream::effectBankStatus() const
{
    AUDIOEffectBankActivationStatus status;
    for (std::size_t bank = 0; bank < std::size_t(kEffectBanks); ++bank) {
        // Each bank's stored wetness and enabled flag go out together in one status.
        status.wetness[bank] = float(bankWetness[bank].value);
        status.enabled[bank] = m_bankEnabled[bank];
    }
    return status;
}

void BassStream::emitBankStatus(AUDIOEnum code)
{
    emit stream_property_changed(code, id, QVariant::fromValue(effectBankStatus()));
}

void BassStream::setEffectBankWetness(int bank, float wetness)
{
    if (!validBank(bank))
        return;
    // The stored value feeds the status and the snapshots, and the atomic one feeds the mix. No
    // clamping is done, so a value outside 0 to 1 reaches the mix as given.
    bankWetness[std::size_t(bank)].value = double(wetness);
    m_bankDsp[std::size_t(bank)].wetness.store(wetness, std::memory_order_relaxed);
    emitBankStatus(AUDIO_effect_bank_wetness);
}

void BassStream::clampEffectBankWetness(int bank, float a, float b)
{
    if (!validBank(bank))
        return;
    const float current = float(bankWetness[std::size_t(bank)].value);
    // Example: wetness 0.8 with limits 0.5 and 0.3 becomes 0.5. An unchanged value emits nothing.
    const float clamped = std::clamp(current, std::min(a, b), std::max(a, b));
    if (clamped != current)
        setEffectBankWetness(bank, clamped);
}

void BassStream::toggleEffectBank(int bank)
{
    if (!validBank(bank))
        return;
    bool& enabled = m_bankEnabled[std::size_t(bank)];
    // Each chain is switched to active && enabled, while the descriptor's active flag is kept.
    // Disabling and then enabling the bank therefore brings back the same effects.
    enabled = !enabled;
    for (BassEffect& record : bankEffects[std::size_t(bank)]) {
        if (record.effect)
            record.effect->ActivateEffect(record.descriptor.active && enabled, bankPriority(bank));
    }
    emitBankStatus(AUDIO_effect_bank_status);
}

// `position` is 1-based into the bank's slot list. Any position outside both lists falls back to
// the current effect. In a disabled bank only the descriptor changes, and toggleEffectBank applies
// it later. A chain that refuses the change leaves everything as it was. Switching an effect on
// makes it current; switching it off leaves the current effect where it is.
bool BassStream::ActivateEffect(int position, int on, int bank)
{
    if (!validBank(bank))
        return false;
    QVector<BassEffect>& effects = bankEffects[std::size_t(bank)];
    const QVector<int>& order = effectOrder[std::size_t(bank)];
    int index = m_currentEffect;
    if (position >= 1 && position <= effects.size() && position <= order.size())
        index = order[position - 1];
    if (index < 0 || index >= effects.size())
        return false;
    BassEffect& record = effects[index];
    if (m_bankEnabled[std::size_t(bank)] && record.effect &&
        !record.effect->ActivateEffect(on != 0, bankPriority(bank)))
        return false;
    if (on)
        m_currentEffect = index;
    record.descriptor.active = on != 0;
    return true;
}

void BassStream::StoreRestoreNonMacroVal(bool store, int bank)
{
    if (!validBank(bank))
        return;
    MacroSnapshot& snapshot = m_macroSnapshot[std::size_t(bank)];
    const QVector<BassEffect>& effects = bankEffects[std::size_t(bank)];
    // The snapshot holds every effect's six values and the bank's wetness. Storing again replaces
    // it.
    if (store) {
        snapshot.values.clear();
        for (const BassEffect& record : effects) {
            std::array<double, kEffectParams> values{};
            for (int j = 0; j < kEffectParams; ++j)
                values[std::size_t(j)] = record.params[std::size_t(j)].value;
            snapshot.values.append(values);
        }
        snapshot.wetness = float(bankWetness[std::size_t(bank)].value);
        snapshot.held = true;
        return;
    }
    if (!snapshot.held)
        return;
    // Only effects present both then and now are restored, through ModifyEffectParam, and then the
    // wetness. The snapshot stays held, so the same state can be restored again.
    const int held = int(std::min(snapshot.values.size(), effects.size()));
    for (int i = 0; i < held; ++i)
        for (int j = 0; j < kEffectParams; ++j)
            ModifyEffectParam(i, j, float(snapshot.values[i][std::size_t(j)]), bank);
    setEffectBankWetness(bank, snapshot.wetness);
}

void BassStream::sendEffects(int bank)
{
    if (!validBank(bank))
        return;
    AUDIOEffects payload;
    for (const BassEffect& record : std::as_const(bankEffects[std::size_t(bank)]))
        payload.effects.append(record.descriptor);
    // The current effect is one index shared by both banks, so each bank's report carries the same
    // value.
    payload.current = m_currentEffect;
    payload.order = effectOrder[std::size_t(bank)];
    // The property is sent under bank + 1 in place of the deck id, so receivers see 1 or 2 for the
    // two banks.
    emit stream_property_changed(AUDIO_effects, bank + 1, QVariant::fromValue(payload));
}

}  // namespace dj::audio
