// Command handlers: mix now, and starting, continuing, feeding and
// configuring automix.
#include "audio/engine/engine_controller.h"

#include "audio/deck/deck_stream.h"
#include "library/db/playlist_database.h"
#include "library/models/types/automix_options.h"

namespace dj::audio {

// Routes each automix action to its handler; any other action is ignored, and `deck` and `value`
// matter only to the handlers that take them.
void BassControl::automixAction(UIActionEnum action, int channel, BassStream* deck, control_value& value)
{
    switch (action) {
    case ACTION_mix:
        mixTrack(channel, deck, value.text);
        break;
    case ACTION_automix:
        toggleAutomix(channel);
        break;
    case ACTION_automix_continue:
        continueAutomix(channel);
        break;
    case ACTION_automix_prepare_next:
        prepareNextAutomixTrack(value);
        break;
    case ACTION_automix_config:
        configureAutomix(value);
        break;
    default:
        break;
    }
}

bool BassControl::anyDeckPlaying() const
{
    return std::any_of(m_decks.begin(), m_decks.end(), [](BassStream* deck) { return deck->isPlaying(); });
}

// Loads the file and crossfades to it: onto the deck automix brings in next,
// or without automix onto the frame's deck.
void BassControl::mixTrack(int channel, BassStream* deck, const QString& path)
{
    if (!library())
        return;
    // Set before any check so that the crossfade timer treats the coming fade as a mix-now fade;
    // it is put back to 0 here only when the automix target fails to open.
    m_mixNow = 1;
    // A background read returns what the library already has; when it lacks media info, an urgent
    // read is queued below for the deck that will play the track.
    const AUDIOTrackInfo info = library()->GetMediaInfo(path, false, -1, ANALYZE_background);
    if (m_automixRunning) {
        // While a crossfade runs, a second mix is refused and reported; only the urgent info read
        // is queued.
        if (m_automixFading) {
            if (!info.mediaInfoRead)
                library()->GetMediaInfo(path, true, -1, ANALYZE_urgent);
            reportMixInProgress(channel);
            return;
        }
        BassStream* target = GetOtherAutomixDeck(m_automixDeck);
        if (!info.mediaInfoRead)
            library()->GetMediaInfo(path, true, target->getId(), ANALYZE_urgent);
        // A track already loaded on the incoming deck is reused instead of reopened, as when
        // mix-now names the track automix had prepared.
        if (!(target->isTrackLoaded() && target->trackInfo.mediaInfo.path == path)) {
            // A track that does not open leaves the playing deck alone (the deck reports its error).
            if (!target->OpenStream(path, info)) {
                m_mixNow = 0;
                return;
            }
            UpdateMonitorVolumes();
        }
        // Making the target the automix deck before the timer starts sets the fade direction: the
        // timer moves toward the right side when the automix deck's id is 2.
        m_automixDeck = target;
        m_automixDeck->play();
        startAutomixTimer();
        sendAutomixProgress();
        return;
    }
    // Without automix a deck is required; its absence is reported the same way as a mix in
    // progress.
    if (!deck) {
        reportMixInProgress(channel);
        return;
    }
    if (!info.mediaInfoRead)
        library()->GetMediaInfo(path, true, deck->getId(), ANALYZE_urgent);
    if (!deck->OpenStream(path, info))
        return;
    UpdateMonitorVolumes();
    BassStream* brother = getBrotherDeck(deck);
    // Only a playing brother deck gives a crossfade: the crossfader starts on the brother,
    // m_activeDeck (0-based) tells the timer which side to move to, and the brother is stopped
    // when the fade ends; otherwise the crossfader jumps straight to the new deck.
    if (brother && brother != deck && brother->isPlaying()) {
        setCrossfaderOnDeck(brother);
        deck->play();
        m_activeDeck = deck->getId() - 1;
        startAutomixTimer();
    } else {
        setCrossfaderOnDeck(deck);
        deck->play();
    }
}

void BassControl::toggleAutomix(int channel)
{
    // Stopping clears the automix deck, and cancelAutomixTimer also clears m_automixFading.
    if (m_automixRunning) {
        setAutomix(0);
        m_automixDeck = nullptr;
        cancelAutomixTimer();
    } else if (anyDeckPlaying()) {
        showQuestion(QMessageBox::Question, tr("ORVANE"),
                     tr("Starting automix will unload the playing decks. Do you want to continue?"),
                     QMessageBox::Yes | QMessageBox::No, channel);
    } else {
        BeginAutomix(channel, false);
    }
}

void BassControl::continueAutomix(int channel)
{
    if (m_automixRunning)
        return;
    // The answer handler reads and clears this flag, so it must be set before showQuestion; on the
    // direct path it is cleared here once BeginAutomix returns.
    m_automixContinue = true;
    if (anyDeckPlaying()) {
        showQuestion(QMessageBox::Question, tr("ORVANE"),
                     tr("Continue automix will unload the playing decks. Do you want to continue?"),
                     QMessageBox::Yes | QMessageBox::No, channel);
        return;
    }
    BeginAutomix(channel, true);
    m_automixContinue = false;
}

// The library's next track onto the deck that is not the automix deck.
void BassControl::prepareNextAutomixTrack(const control_value& value)
{
    if (!m_automixDeck || !library())
        return;
    // An empty path only empties the incoming deck and leaves automix running.
    m_mixNow = 0;
    BassStream* target = GetOtherAutomixDeck(m_automixDeck);
    if (value.text.isEmpty()) {
        closeDeck(target);
        return;
    }
    const AUDIOTrackInfo info = value.extra.value<AUDIOTrackInfo>();
    if (!info.mediaInfoRead)
        library()->GetMediaInfo(value.text, true, target->getId(), ANALYZE_urgent);
    if (target->OpenStream(value.text, info)) {
        UpdateMonitorVolumes();
        return;
    }
    // A track that does not open stops automix instead of running on with an empty incoming deck.
    closeDeck(target);
    setAutomix(0);
}

void BassControl::configureAutomix(const control_value& value)
{
    const AutomixOptions options =
        value.extra.canConvert<AutomixOptions>() ? value.extra.value<AutomixOptions>() : AutomixOptions{0, 4};
    m_automixFadeTime = options.fadeDuration;
    // The new fade time applies to later crossfades either way; the deck triggers are reinstalled
    // only while automix runs, since BeginAutomix installs them when it starts.
    if (!m_automixRunning)
        return;
    for (BassStream* deck : m_decks)
        deck->installAutomixTrigger(double(options.fadeDuration));
}

} // namespace dj::audio
