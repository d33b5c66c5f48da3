// Command handlers: panels, views, recording and application.
#include "audio/engine/engine_controller.h"
#include "audio/engine/types/audio_record.h"

namespace dj::audio {

void BassControl::panelAction(UIActionEnum action, int channel, BassStream* deck, control_value& value)
{
    Q_UNUSED(channel);
    Q_UNUSED(deck);
    Q_UNUSED(value);
    switch (action) {
    case ACTION_close:
        break;
    case ACTION_zoom:
        break;
    case ACTION_show_panel:
        break;
    case ACTION_record:
        if (m_recorder.isThreadRunning())
            m_recorder.encodeStop();
        else
            m_recorder.encodeStart();
        break;
    case ACTION_refresh_ui:
        break;
    case ACTION_midi_status:
        break;
    case ACTION_browser_up_down:
        break;
    case ACTION_browser_folder_files:
        break;
    case ACTION_browser_load_deck:
        break;
    case ACTION_condition_one:
        break;
    case ACTION_condition_two:
        break;
    case ACTION_condition_three:
        break;
    case ACTION_condition_four:
        break;
    case ACTION_midi_signal:
        break;
    case ACTION_update_tracks_indexes:
        break;
    case ACTION_panel_select_menu:
        break;
    case ACTION_extend_browser:
        break;
    case ACTION_shift_cue_panel:
        break;
    case ACTION_enable_macro_fx_panel:
        break;
    case ACTION_disable_macro_fx_panel:
        break;
    case ACTION_toggle_macro_fx_panel:
        break;
    case ACTION_scan_files_finished:
        break;
    case ACTION_tags_to_read_number:
        break;
    case ACTION_browser_load_deck_or_expand:
        break;
    case ACTION_browser_toggle_folder_or_files:
        break;
    case ACTION_encode_start:
        answerRecordSaveChoice(value.extra.toInt());
        break;
    default:
        break;
    }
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
