// The engine's life: construction, the start-up request, shut-down, the
// settings it reads and writes, the pitch range and the effect banks.
#include "audio/engine/engine_controller.h"

#include "app/base/app_settings.h"
#include "app/base/settings_manager.h"
#include "app/core/message_box_provider.h"
#include "app/core/qt_generic_application.h"
#include "audio/deck/deck_stream.h"
#include "audio/effects/c_audio_effect_chain.h"
#include "audio/effects/editor/effects_pane_builder.h"
#include "audio/effects/editor/settings_effects.h"
#include "audio/effects/effect_config.h"
#include "audio/effects/fx_filter_base.h"
#include "audio/engine/io/audio_routing.h"
#include "audio/engine/types/audio_meta_types.h"
#include "audio/engine/types/audio_prop.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QTimer>

#include <cmath>

namespace dj::audio {

namespace {

constexpr int kSongEndAlertLimit = 121;   // seconds; a stored value from here on ...
constexpr int kSongEndAlertFallback = 30;  // ... is replaced by this
// A stored volume within the property's range; the property's value when the
// text is not a finite number.
double storedEngineVolume(const QString& key, const AudioProperty& property)
{
    bool ok = false;
    const float value = settings_manager::instance()->get_property(SETTINGS_audio, key).toFloat(&ok);
    if (!ok || !std::isfinite(value))
        return property.value;
    return qBound(property.min, double(value), property.max);
}

} // namespace

BassControl* BassControl::_instance = nullptr;

namespace {

// The answer of this box is nobody's question.
constexpr int kEffectDocumentBoxChannel = -1;

} // namespace

// A master effect document that cannot be read is shown in a warning box.
// The engine is made in the GUI thread during start-up, so the box is asked
// for queued rather than opened inside the constructor.
void BassControl::reportBrokenEffectDocument(QString const& text)
{
    MessageBoxProvider* boxes = MessageBoxProvider::instance();
    QMetaObject::invokeMethod(
        boxes,
        [boxes, text] {
            boxes->show_message_box(QMessageBox::Warning, QString(), text, QMessageBox::Ok, kEffectDocumentBoxChannel);
        },
        Qt::QueuedConnection);
}

void BassControl::release()
{
    delete _instance;
    _instance = nullptr;
}

void BassControl::installInstance(BassControl* engine)
{
    if (engine == _instance)
        return;
    release();
    _instance = engine;
}

BassControl::BassControl()
    : BassControl(BassControlSetup{})
{
}

BassControl::BassControl(BassControlSetup setup)
    : m_cpuLoad(setup.cpuLoad ? std::move(setup.cpuLoad) : std::make_unique<ProcStatCpuLoad>())
    , m_commandProbe(std::move(setup.commandProbe))
{
    setObjectName(QStringLiteral("Main audio controller"));
    readStoredVolumes();
    EffectConfig::setReport(&reportBrokenEffectDocument);
    m_effectConfig = new EffectConfig();
    DeckLibraryLink::install(&m_libraryLink);
    createDecks(setup.deckFactory);
    connectSignals();
    connectRecorderToLibrary();

    bool ok = false;
    const int range = settings_manager::instance()->get_property(SETTINGS_audio, QStringLiteral("pitch-range")).toInt(&ok);
    setPitchRange(ok ? range : 0);

    m_songEndAlertTime = dj::global_settings.general.get().song_end_alert;
    if (m_songEndAlertTime >= kSongEndAlertLimit)
        m_songEndAlertTime = kSongEndAlertFallback;

    m_monitorTimer = new QTimer(this);
    m_monitorTimer->setObjectName(QStringLiteral("monitor timer"));
    connect(m_monitorTimer, &QTimer::timeout, this, &BassControl::onMonitorTimer);
    m_monitorTimer->setInterval(kMonitorIntervalMs);
    if (auto* app = qobject_cast<QtGenericApplication*>(QCoreApplication::instance()))
        connect(app, &QtGenericApplication::deviceTreeChanged, this, &BassControl::received_WMDeviceChange);

    cfg_sound_params soundParams = dj::global_settings.sound_params.get();
    AudioRouting::readAudioOutputParams(soundParams);

    registerEffectsPage(setup.arguments.isEmpty() ? QCoreApplication::arguments() : setup.arguments);

    connect(&dj::global_settings, &app_settings::settings_changed, this, &BassControl::receive_settings_changed);
    emit dj::global_settings.settings_changed(SETTINGS_effects);

    register_message_box_meta_types();
    MessageBoxProvider* boxes = MessageBoxProvider::instance();
    connect(this, &BassControl::show_messageBox, boxes, &MessageBoxProvider::show_message_box);
    connect(boxes, &MessageBoxProvider::message_box_closed, this, &BassControl::receive_messageBox_res);

    restoreEffectBanks();
    replayEffectSelection();

    for (BassStream* deck : m_decks) {
        deck->snappedPitch = 0.0;
        deck->snapTime = 0.0;
        deck->magnetArmed = true;
        deck->loopSelection = 4.0;
    }

    start(QThread::NormalPriority);
    moveToThread(this);
    // The recorder's thread-finished notice runs in the engine thread, where
    // its other operations run.
    m_recorder.moveToThread(this);
    connect(this, &BassControl::sendPerformRealInit, this, &BassControl::receivePerformRealInit);
    // The monitor timer starts in the engine thread: a timer that was running
    // when the object moved would be handed over by a queued call, and that
    // hand-over leaks when the engine ends before its loop ran it.
    if (setup.startMonitor)
        QMetaObject::invokeMethod(m_monitorTimer, qOverload<>(&QTimer::start), Qt::QueuedConnection);
}

// The volumes are stored once the engine thread has ended: no command can
// change them while they are read.
BassControl::~BassControl()
{
    quit();
    wait();
    if (!m_runEnded.load(std::memory_order_acquire))
        qWarning("The engine thread ended without finishing its run");
    settings_manager* settings = settings_manager::instance();
    settings->set_property(SETTINGS_audio, QStringLiteral("headphone-volume"),
                           QString::number(m_headphoneVolume.value, 'g', 6));
    settings->set_property(SETTINGS_audio, QStringLiteral("master-volume"),
                           QString::number(m_masterVolume.value, 'g', 6));

    for (BassStream* deck : m_decks)
        deck->saveConfigState();
    delete m_monitorTimer;
    m_monitorTimer = nullptr;
    delete m_automixTimer;
    m_automixTimer = nullptr;
    m_automixFading = 0;
    m_recorder.close();
    // The output mixers and input streams are deleted by CloseMixers().
    CloseMixers();
    m_outputMixers.clear();
    m_inputStreams.clear();
    for (BassStream*& deck : m_decks) {
        delete deck;
        deck = nullptr;
    }
    delete m_effectConfig;
    m_effectConfig = nullptr;
}

// The timers stop in the engine thread before the object moves back: a timer
// still running would be re-registered in the application's thread, and that
// hand-over is lost when the destructor deletes the timer first.
void BassControl::run()
{
    exec();
    m_monitorTimer->stop();
    if (m_automixTimer)
        m_automixTimer->stop();
    // The decks' timers too (tap tempo, pitch reset, pitch bend, seek).
    for (QTimer* timer : findChildren<QTimer*>())
        timer->stop();
    m_recorder.moveToThread(QCoreApplication::instance()->thread());
    moveToThread(QCoreApplication::instance()->thread());
    m_runEnded.store(true, std::memory_order_release);
}

void BassControl::init()
{
    emit sendPerformRealInit();
}

void BassControl::readStoredVolumes()
{
    m_headphoneVolume.value = storedEngineVolume(QStringLiteral("headphone-volume"), m_headphoneVolume);
    m_masterVolume.value = storedEngineVolume(QStringLiteral("master-volume"), m_masterVolume);
    m_masterVolumeFloat = float(m_masterVolume.value);
}

void BassControl::createDecks(const BassControlSetup::DeckFactory& factory)
{
    for (int i = 0; i < kDecks; ++i) {
        const int id = i + 1;
        BassStream* deck = factory ? factory(id, &m_recorder, this) : new BassStream(id, &m_recorder, this);
        deck->setEffectBankWetness(0, 1.0f);
        deck->setEffectBankWetness(1, 1.0f);
        deck->setOutputMixers(&m_outputMixers);
        deck->crossfaderSide = id;  // deck 1 left, deck 2 right
        m_decks[std::size_t(i)] = deck;
    }
    m_defaultDeck = m_decks[0];
}

void BassControl::connectSignals()
{
    dj::registerAudioMetaTypes();
    for (BassStream* deck : m_decks) {
        connect(deck, &BassStream::stream_property_changed, this, &BassControl::recieved_audio_property_changed);
        connect(deck, &BassStream::stream_error, this, &BassControl::recieved_error);
    }
    connect(&m_recorder, &BassRecordStream::send_audio_property_changed, this,
            &BassControl::recieved_audio_property_changed);
    connect(&m_recorder, &BassRecordStream::recorder_property_changed, this, &BassControl::recieved_error);
}

// With "-debug" on the command line the effects editor is the settings page
// of the effects category, and its pane builder makes the filters' settings
// panes: the masters loaded so far get theirs here, before the decks copy
// them. The store owns the page; one it does not take (no settings window
// yet) is deleted here.
void BassControl::registerEffectsPage(const QStringList& arguments)
{
    if (!arguments.contains(QStringLiteral("-debug")))
        return;
    EffectsPaneBuilder::install();
    for (int i = 0; CAudioEffectChain* effect = m_effectConfig->getEffect(i); ++i) {
        for (FxFilterBase* filter : effect->getFilterList())
            filter->GetSettingsUi(nullptr);
    }
    auto* page = new settings_effects(m_effectConfig, nullptr);
    settings_manager* settings = settings_manager::instance();
    settings->register_settings_panel(SETTINGS_effects, page);
    if (settings->getSettingsPannel(SETTINGS_effects) != page)
        delete page;
}

void BassControl::restoreEffectBanks()
{
    const bool reset =
        settings_manager::instance()->get_property(SETTINGS_general, QStringLiteral("FX-reset")).toInt() != 0;
    for (BassStream* deck : m_decks) {
        deck->updateCustomEffects(m_effectConfig);
        for (int bank = 0; bank < kEffectBanks; ++bank)
            restoreEffectOrder(deck, bank, reset);
    }
}

// The order list of one bank from the stored "FX-effect-<bank + 1>" entries
// "effect<l>" = "<index> [<low limit> <high limit>]". An index outside the
// bank's effects (negative, or not below their number n) becomes n - k, k
// counting such replacements in this bank.
void BassControl::restoreEffectOrder(BassStream* deck, int bank, bool reset)
{
    const int n = deck->effectCount(bank);
    QVector<int>& order = deck->effectOrder[std::size_t(bank)];
    const QMap<QString, QString> stored = settings_manager::instance()->get_advanced_property(
        SETTINGS_audio, QStringLiteral("FX-effect-%1").arg(bank + 1));
    if (reset || stored.isEmpty()) {
        for (int i = 0; i < n; ++i)
            order.append(i);
        return;
    }
    int replaced = 0;
    for (int l = 0; l < n; ++l) {
        const auto entry = stored.constFind(QStringLiteral("effect%1").arg(l));
        if (entry == stored.constEnd())
            continue;
        const QStringList words = entry.value().split(QLatin1Char(' '));
        int index = words.first().toInt();
        if (index < 0 || index >= n)
            index = n - ++replaced;
        order.append(index);
        if (l < kEffectSlots && words.size() == 3) {
            EffectLimits& limits = m_effectLimits[std::size_t(bank)][std::size_t(l)];
            // Written with up to six significant digits: "1234.5" stays 1234.5.
            limits.low.value = words[1].toDouble();
            limits.high.value = words[2].toDouble();
        }
    }
}

// Selects the stored effect of every slot again and applies its limits,
// through the command entry. A slot beyond the bank's order list is skipped.
void BassControl::replayEffectSelection()
{
    for (int bank = 0; bank < kEffectBanks; ++bank) {
        const int channel = bank + 1;
        const QVector<int>& order = m_decks[std::size_t(bank)]->effectOrder[std::size_t(bank)];
        for (int slot = 0; slot < kEffectSlots && slot < order.size(); ++slot) {
            control_value select;
            select.kind = VALUE_set;
            select.value = slot + 1;
            select.text = QString::number(slot + 1);
            select.pressed = true;
            select.extra = order[slot];
            received_ui_action(ACTION_effect_select, channel, select);

            const EffectLimits& limits = m_effectLimits[std::size_t(bank)][std::size_t(slot)];
            control_value low;
            low.kind = VALUE_set;
            low.value = limits.low.value;
            low.extra = -(slot + 1);
            received_ui_action(ACTION_set_limits_param1, channel, low);
            control_value high;
            high.kind = VALUE_set;
            high.value = limits.high.value;
            high.extra = slot + 1;
            received_ui_action(ACTION_set_limits_param1, channel, high);
        }
    }
}

void BassControl::receivePerformRealInit()
{
    CloseMixers();
    OpenMixers(dj::global_settings.sound_params.get().sample_rate, false);
    readSamples();
    for (BassStream* deck : m_decks)
        deck->sendSamplesProperties();
}

void BassControl::applyOutputsSettings()
{
    CloseMixers();
    OpenMixers(dj::global_settings.sound_params.get().sample_rate, false);
    setMasterVolume(float(m_masterVolume.value));
    for (BassStream* deck : m_decks)
        deck->setCurrentDeviceEnabled(true);
}

void BassControl::receive_settings_changed(SettingsCategory_enum cat)
{
    if (cat != SETTINGS_waveform_colors)
        return;
    for (BassStream* deck : m_decks)
        deck->reAnalyzePeaks();
}

void BassControl::emitApplyAudioSettings()
{
    emit applyAudioSettingsOverride();
}

void BassControl::setPitchRange(int index)
{
    index = qBound(0, index, int(dj::pitch_range.size()) - 1);
    m_pitchRange = index;
    const double range = dj::pitch_range[std::size_t(index)];
    for (BassStream* deck : m_decks) {
        deck->pitch.min = -range;
        deck->pitch.max = range;
    }
    settings_manager::instance()->set_property(SETTINGS_audio, QStringLiteral("pitch-range"), QString::number(index));
    emit send_audio_property_changed(AUDIO_pitch_range, 0, index);
    for (BassStream* deck : m_decks)
        deck->setPitch(float(deck->pitch.value), true);
}

double BassControl::getDeckSecondPosition(int deckId)
{
    if (deckId < 1 || deckId > kDecks)
        return 0.0;
    return m_decks[std::size_t(deckId - 1)]->getOriginalSecPosition();
}

Deck* BassControl::getDeck(int id)
{
    for (BassStream* deck : m_decks) {
        if (deck->id == id)
            return deck;
    }
    return nullptr;
}

BassStream* BassControl::getBrotherDeck(BassStream* deck)
{
    BassStream* active = m_decks[std::size_t(m_activeDeck)];
    if (deck != active)
        return active;
    for (BassStream* other : m_decks) {
        if (other != deck && other->isPlaying())
            return other;
    }
    for (BassStream* other : m_decks) {
        if (other != deck && other->isTrackLoaded())
            return other;
    }
    return active;
}

BassStream* BassControl::setInactiveDeck()
{
    m_defaultDeck = nullptr;
    for (BassStream* deck : m_decks) {
        if (!deck->isTrackLoaded()) {
            m_defaultDeck = deck;
            return deck;
        }
    }
    for (BassStream* deck : m_decks) {
        if (!deck->isPlaying()) {
            m_defaultDeck = deck;
            return deck;
        }
    }
    return nullptr;
}

void BassControl::readSamples()
{
    for (BassStream* deck : m_decks)
        deck->readSamples();
    m_selectedSample.fill(1);
    sendSamples();
}

void BassControl::sendSamples()
{
    for (std::size_t i = 0; i < m_decks.size(); ++i)
        m_decks[i]->sendSamples(m_selectedSample[i]);
}

void BassControl::saveConfigState()
{
    for (BassStream* deck : m_decks)
        deck->saveConfigState();
}

void BassControl::toggleMacroMode(bool on, int bank)
{
    bool activated = false;
    for (BassStream* deck : m_decks) {
        deck->StoreRestoreNonMacroVal(on, bank);
        for (int slot = 1; slot <= kEffectSlots; ++slot)
            activated = deck->ActivateEffect(slot, on, bank) || activated;
    }
    if (activated && bank >= 0 && bank < kDecks)
        m_decks[std::size_t(bank)]->sendEffects(bank);
}

// The decks' own master volume goes back to 1.0 (also when that fails); the
// master mixers' volume stages take v. The views learn of it only when both
// decks took theirs.
bool BassControl::setMasterVolume(float v)
{
    bool ok = true;
    for (BassStream* deck : m_decks)
        ok = deck->setMasterDeckVolume(1.0f) && ok;
    m_masterVolumeFloat = v;
    if (!ok)
        return false;
    m_masterVolume.value = v;
    emit send_audio_property_changed(AUDIO_master_volume, 0, audio_prop_variant(m_masterVolume, false, false));
    return true;
}

float BassControl::getMasterVolume() const
{
    return float(m_masterVolume.value);
}

} // namespace dj::audio
