// Command handlers: panels, views, recording and application.
#include "audio/engine/engine_controller.h"

#include "app/base/app_settings.h"
#include "app/core/panel_expression.h"
#include "audio/deck/deck_stream.h"
#include "audio/engine/types/audio_record.h"
#include "audio/engine/types/panel_info.h"
#include "controllers/types/console_conditions.h"

#include <QtCore/QDebug>
#include <QtCore/QMutexLocker>

namespace dj::audio {

namespace {

// The first channel of each deck's panel of a mode; the deck's own panel
// channel is the deck's id times it.
constexpr int kTrackPanel = 100;
constexpr int kSamplerPanel = 1000;
constexpr int kSequencerPanel = 10000;
constexpr int kInputPanel = 100000;

// The panel expressions of panel_select_menu, one per deck mode.
constexpr int kMenuInputPart = 3;

bool isPanelAction(UIActionEnum action)
{
    switch (action) {
    case ACTION_show_panel:
    case ACTION_panel_select_menu:
    case ACTION_enable_macro_fx_panel:
    case ACTION_disable_macro_fx_panel:
    case ACTION_toggle_macro_fx_panel:
        return true;
    default:
        return false;
    }
}

// The deck (1 or 2) of a panel channel of the mode whose first channel is
// `base`; 0 when the channel is not one.
int panelDeck(int channel, int base)
{
    const int deck = channel >= base ? channel / base : 0;
    return deck >= 1 && deck <= BassControl::kDecks && channel < (BassControl::kDecks + 1) * base ? deck : 0;
}

} // namespace

void BassControl::panelAction(UIActionEnum action, int channel, BassStream* deck, control_value& value)
{
    Q_UNUSED(deck);
    if (isPanelAction(action)) {
        panelCommand(action, channel, value);
        return;
    }
    switch (action) {
    case ACTION_close:
        closeApplication();
        break;
    case ACTION_record:
        if (m_recorder.isThreadRunning())
            m_recorder.encodeStop();
        else
            m_recorder.encodeStart();
        break;
    case ACTION_refresh_ui:
        refreshUi();
        break;
    case ACTION_midi_status:
        emit send_error(DJERROR_message, 0, QVariant::fromValue(UIDJError{DJERROR_message, value.text, 20, 0}));
        break;
    case ACTION_condition_one:
    case ACTION_condition_two:
    case ACTION_condition_three:
    case ACTION_condition_four:
        setCondition(int(action) - int(ACTION_condition_one), value);
        break;
    case ACTION_encode_start:
        answerRecordSaveChoice(value.extra.toInt());
        break;
    default:
        echoToViews(action, channel, value);
        break;
    }
}

// show_panel, panel_select_menu and the macro FX panel actions: the deck mode
// that the panel's channel names, then the new visible list, reported as
// AUDIO_panel on the panel's channel.
void BassControl::panelCommand(UIActionEnum action, int channel, const control_value& value)
{
    QString text = value.text;
    int target = channel;
    if (action == ACTION_panel_select_menu && (channel == CHANNEL_deck1 || channel == CHANNEL_deck2)) {
        // The menu switches the deck between its live-input panel and its
        // track player panel.
        const QStringList parts = text.split(QLatin1Char('|'), Qt::KeepEmptyParts);
        if (m_decks[std::size_t(channel - 1)]->getDeckMode() == DECKMODE_external_source) {
            text = parts.value(0);
            target = channel * kTrackPanel;
        } else {
            if (parts.size() > kMenuInputPart)
                text = parts.at(kMenuInputPart);
            target = channel * kInputPanel;
        }
    }
    if (target == CHANNEL_deck1 || target == CHANNEL_deck2)
        switchMacroFxPanel(action, target - 1, target);
    text = applyPanelDeckMode(target, text);

    Panel_info info = value.extra.value<Panel_info>();
    info.name = text;
    if (!info.visible.isEmpty()) {
        // The main window registers its panels this way.
        m_visiblePanels = info.visible;
        m_panelWidgets = info.widgets;
        m_panelGroups = info.groups;
    }
    // The widgets belong to the GUI thread and may be gone already (a skin
    // change deletes them before the new window registers): names only.
    info.visible = operate_panel_names(m_visiblePanels, text, m_panelWidgets, m_panelGroups);
    emit send_audio_property_changed(AUDIO_panel, target, QVariant::fromValue(info));
}

// The macro FX panel actions enable, disable or toggle the bank's macro FX
// mode; the views learn the new mode before the banks' effects follow it.
// Other actions change nothing.
void BassControl::switchMacroFxPanel(UIActionEnum action, int bank, int channel)
{
    bool on = m_macroFxMode[std::size_t(bank)];
    if (action == ACTION_enable_macro_fx_panel)
        on = true;
    else if (action == ACTION_disable_macro_fx_panel)
        on = false;
    else if (action == ACTION_toggle_macro_fx_panel)
        on = !on;
    else
        return;
    m_macroFxMode[std::size_t(bank)] = on;
    emit send_audio_property_changed(AUDIO_macro_fx_panel, channel, on);
    toggleMacroMode(on, bank);
}

// The deck mode a panel channel names, with the deck's line inputs started
// for its live-input panel and stopped for its other panels. Returns the
// expression to show: on a live-input panel, "A*B" gives B while direct
// recording is on and A otherwise.
QString BassControl::applyPanelDeckMode(int channel, const QString& text)
{
    const struct {
        int base;
        UIPanelDeckMode mode;
    } panels[] = {{kTrackPanel, DECKMODE_track_player},
                  {kSamplerPanel, DECKMODE_sampler},
                  {kSequencerPanel, DECKMODE_sequencer},
                  {kInputPanel, DECKMODE_external_source}};
    for (const auto& panel : panels) {
        const int id = panelDeck(channel, panel.base);
        if (id == 0)
            continue;
        const bool input = panel.mode == DECKMODE_external_source;
        m_decks[std::size_t(id - 1)]->setDeckMode(panel.mode);
        enableInputForDeck(id - 1, input);
        if (!input || !text.contains(QLatin1Char('*')))
            return text;
        const QStringList sides = text.split(QLatin1Char('*'), Qt::KeepEmptyParts);
        return global_settings.record.get().direct_mode ? sides.at(1) : sides.at(0);
    }
    return text;
}

// Commands that only the views act on come back to every view as audio
// properties.
void BassControl::echoToViews(UIActionEnum action, int channel, const control_value& value)
{
    switch (action) {
    case ACTION_zoom:
        emit send_audio_property_changed(AUDIO_zoom, channel, QVariant::fromValue(value));
        break;
    case ACTION_browser_up_down:
        emit send_audio_property_changed(AUDIO_browser_up_down, channel, value.kind == VALUE_increment ? 1 : -1);
        break;
    case ACTION_browser_folder_files:
        emit send_audio_property_changed(AUDIO_browser_folder_files, channel,
                                         value.pressed ? value.value : value.value + 2.0);
        break;
    case ACTION_browser_load_deck:
        emit send_audio_property_changed(AUDIO_browser_load_deck, channel, channel);
        break;
    case ACTION_midi_signal:
        emit send_audio_property_changed(AUDIO_midi_signal, 0, 0);
        break;
    case ACTION_update_tracks_indexes:
        emit send_audio_property_changed(AUDIO_update_tracks_indexes, channel, value.text);
        break;
    case ACTION_extend_browser:
        emit send_audio_property_changed(AUDIO_extend_browser, channel, 0);
        break;
    case ACTION_shift_cue_panel:
        emit send_audio_property_changed(AUDIO_shift_cue_panel, channel, value.kind == VALUE_decrement ? -1 : 1);
        break;
    case ACTION_scan_files_finished:
        emit send_audio_property_changed(AUDIO_scan_files_finished, channel, value.text);
        break;
    case ACTION_tags_to_read_number:
        emit send_audio_property_changed(AUDIO_tags_to_read_number, channel, value.text);
        break;
    case ACTION_browser_load_deck_or_expand:
        emit send_audio_property_changed(AUDIO_browser_load_deck_or_expand, channel, value.value);
        break;
    case ACTION_browser_toggle_folder_or_files:
        emit send_audio_property_changed(AUDIO_browser_toggle_folder_or_files, channel, value.value);
        break;
    default:
        break;
    }
}

// A condition holds only while its control is held: a release clears it, a
// press sets the number (or 1 for a reset press) and a second press of the
// same value clears it.
void BassControl::setCondition(int slot, const control_value& value)
{
    int now = -1;
    {
        QMutexLocker lock(&Console_conditions.mutex);
        int& held = Console_conditions.conditions[std::size_t(slot)].value;
        if (!value.pressed)
            held = -1;
        else if (value.kind == VALUE_reset)
            held = held < 0 ? 1 : -1;
        else
            held = held == int(value.value) ? -1 : int(value.value);
        now = held;
    }
    qDebug().nospace() << "Condition" << slot + 1 << ": " << now;
}

// The application closes: both decks unload and the effect banks are stored
// for the next start.
void BassControl::closeApplication()
{
    for (BassStream* deck : m_decks)
        deck->close();
    saveEffectBanks();
}

// The answer of the save dialog: 0 delete, 1 keep (reports the last file),
// 2 compress, 3 compress and share.
void BassControl::answerRecordSaveChoice(int answer)
{
    switch (answer) {
    case 0:
        m_recorder.removeRecordedFiles();
        break;
    case 1:
        emit send_audio_property_changed(
            AUDIO_record, 0,
            QVariant::fromValue(AudioRecord{m_recorder.lastFile(), m_recorder.isThreadRunning() ? 1 : 0}));
        break;
    case 2:
    case 3:
        m_recorder.encodeVorbisStart(answer == 3);
        break;
    default:
        break;
    }
}

} // namespace dj::audio
