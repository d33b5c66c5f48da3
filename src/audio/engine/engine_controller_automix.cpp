// Automix: the playlist run with the library's walk, the lead point and the
// end of a deck's track, and the crossfade timer that also serves a manual
// mix-now crossfade.
#include "audio/engine/engine_controller.h"

#include "audio/deck/deck_stream.h"
#include "audio/engine/types/analyze_data.h"
#include "library/db/playlist_database.h"

#include <QtCore/QDateTime>
#include <QtCore/QTimer>

#include <algorithm>

namespace dj::audio {

qint64 timestamp0 = 0;
qint64 timestamp1 = 0;

namespace {

constexpr int kAutomixErrorPriority = 90;
constexpr int kCrossfadeIntervalMs = 33;

} // namespace

dbase::HPlaylistDatabase* BassControl::library()
{
    return dbase::HPlaylistDatabase::existingInstance();
}

namespace {

// Asks the library to read a track's media information unless it has.
void requestMediaInfo(const AUDIOTrackInfo& info, int channel)
{
    if (!info.mediaInfoRead)
        BassControl::library()->GetMediaInfo(info.mediaInfo.path, true, channel, ANALYZE_urgent);
}

} // namespace

void BassControl::setAutomix(int on)
{
    m_automixRunning = on;
    emit send_audio_property_changed(AUDIO_automix, 0, on);
    AudioAnalyzeData progress;
    progress.trackNumber = 0;
    progress.trackCount = 0;
    if (on && library()) {
        progress.trackNumber = library()->GetCurrentAutomixTrack() + 1;
        progress.trackCount = library()->NumberOfAutomixTracks();
    }
    emit send_audio_property_changed(AUDIO_automix_progress, 0, QVariant::fromValue(progress));
}

void BassControl::sendAutomixProgress()
{
    AudioAnalyzeData progress;
    progress.trackNumber = library()->GetCurrentAutomixTrack() + 1;
    progress.trackCount = library()->NumberOfAutomixTracks();
    emit send_audio_property_changed(AUDIO_automix_progress, 0, QVariant::fromValue(progress));
}

BassStream* BassControl::GetOtherAutomixDeck(BassStream* deck)
{
    return deck && deck->getId() == 1 ? m_decks[1] : m_decks[0];
}

void BassControl::closeDeck(BassStream* deck)
{
    deck->close();
    deck->sendProperties();
}

bool BassControl::reportAutomixStartError(int playlist, const AUDIOTrackInfo& first)
{
    QString text;
    if (library()->NumberOfAutomixTracks() <= 0)
        text = tr("Playlist items are not found!");
    else if (first.mediaInfo.path.isEmpty())
        text = tr("Please select a playlist first!");
    else
        return false;
    const UIDJError message{DJERROR_automix, text, kAutomixErrorPriority, playlist};
    emit send_error(DJERROR_automix, playlist, QVariant::fromValue(message));
    return true;
}

void BassControl::BeginAutomix(int playlist, bool continueFlag)
{
    m_automixDeck = m_decks[0];
    if (!library())
        return;
    if (library()->trackList(playlist).isEmpty()) {
        const UIDJError message{DJERROR_automix, tr("There are no tracks in the playlist."), kAutomixErrorPriority,
                                playlist};
        emit send_error(DJERROR_automix, playlist, QVariant::fromValue(message));
        return;
    }
    AUDIOTrackInfo first = library()->StartAutomix(playlist, continueFlag);
    if (reportAutomixStartError(playlist, first))
        return;
    m_mixNow = 0;
    setAutomix(1);
    requestMediaInfo(first, m_automixDeck->getId());
    if (!SetAutomixNextValidTrack(first, m_automixDeck))
        return;
    UpdateMonitorVolumes();
    for (BassStream* deck : m_decks)
        deck->installAutomixTrigger(double(m_automixFadeTime));
    setCrossfaderOnDeck(m_automixDeck);
    m_automixDeck->play();
    loadNextAutomixTrack(GetOtherAutomixDeck(m_automixDeck), true);
}

bool BassControl::SetAutomixNextValidTrack(AUDIOTrackInfo& info, BassStream* deck)
{
    const int attempts = std::max(1, library()->NumberOfAutomixTracks());
    bool ok = deck->OpenStream(info.mediaInfo.path, info);
    for (int tried = 1; !ok; ++tried) {
        if (tried >= attempts)
            break;
        info = library()->SetNextTrack();
        if (info.mediaInfo.path.isEmpty())
            break;
        requestMediaInfo(info, deck->getId());
        ok = deck->OpenStream(info.mediaInfo.path, info);
    }
    if (!ok)
        setAutomix(0);
    return ok;
}

// The library's next track onto the deck. With `retry` a track that does not
// open is skipped for the following ones; without, the deck is left empty.
void BassControl::loadNextAutomixTrack(BassStream* deck, bool retry)
{
    AUDIOTrackInfo next = library()->SetNextTrack();
    requestMediaInfo(next, deck->getId());
    if (next.mediaInfo.path.isEmpty()) {
        closeDeck(deck);
        return;
    }
    if (retry ? SetAutomixNextValidTrack(next, deck) : deck->OpenStream(next.mediaInfo.path, next))
        UpdateMonitorVolumes();
    else if (!retry)
        closeDeck(deck);
}

void BassControl::startAutomixTimer()
{
    cancelAutomixTimer();
    timestamp0 = m_automixClock ? m_automixClock() : QDateTime::currentMSecsSinceEpoch();
    m_automixTimer = new QTimer(this);
    connect(m_automixTimer, &QTimer::timeout, this, &BassControl::onAutomixCrossfadeTimer);
    m_automixTimer->start(kCrossfadeIntervalMs);
    m_automixFading = 1;
}

// The timer may be the sender of the running tick: it goes once the tick is over.
void BassControl::cancelAutomixTimer()
{
    if (m_automixTimer) {
        m_automixTimer->stop();
        m_automixTimer->deleteLater();
        m_automixTimer = nullptr;
    }
    m_automixFading = 0;
}

void BassControl::onAutomixCrossfadeTimer()
{
    if (!m_automixRunning && !m_mixNow)
        cancelAutomixTimer();
    timestamp1 = m_automixClock ? m_automixClock() : QDateTime::currentMSecsSinceEpoch();
    const double total = m_automixFadeTime * 1000.0;
    const double remaining = m_automixFadeTime != 0 ? (total - double(timestamp1 - timestamp0)) / total : 0.0;
    const double g = std::clamp(remaining, 0.0, 1.0);
    const bool manual = m_mixNow && !m_automixRunning;
    const bool right = manual ? m_activeDeck == 1 : (m_automixDeck && m_automixDeck->getId() == 2);
    const double h = right ? 1.0 - g : g;
    const bool over = g == 0.0;
    bool nextLoaded = false;
    if (over) {
        if (m_automixRunning) {
            setCrossfaderOnDeck(m_automixDeck);
            if (m_automixFadeTime == 0) {
                loadNextAutomixTrack(GetOtherAutomixDeck(m_automixDeck), true);
                nextLoaded = true;
            }
        }
        cancelAutomixTimer();
    }
    // The old deck goes once the crossfader has reached the new deck's side.
    if (over && m_mixNow) {
        if (m_automixRunning) {
            BassStream* old = GetOtherAutomixDeck(m_automixDeck);
            if (old->isPlaying())
                old->stop();
            if (!nextLoaded)
                loadNextAutomixTrack(old, true);
        } else {
            BassStream* brother = getBrotherDeck(m_decks[std::size_t(m_activeDeck)]);
            if (brother && brother->isPlaying())
                brother->stop();
        }
    }
    setCrossfader(float(h * 100.0));
}

// The playing deck reached its lead point: the other deck comes in. During a
// crossfade automix ends, and the incoming deck stays the automix deck so that
// the crossfader stays where it is.
void BassControl::automixLeadPointReached()
{
    if (m_automixFading) {
        setAutomix(0);
        return;
    }
    m_automixDeck = GetOtherAutomixDeck(m_automixDeck);
    if (!m_automixDeck->isTrackLoaded())
        return;
    m_automixDeck->play();
    startAutomixTimer();
    sendAutomixProgress();
}

// A deck's track ended: the next track of the playlist goes onto it.
void BassControl::automixTrackEnded(int deckId)
{
    BassStream* other = m_decks[deckId == 1 ? 1 : 0];
    if (!other->isTrackLoaded()) {
        setAutomix(0);
        return;
    }
    if (m_automixFadeTime != 0)
        loadNextAutomixTrack(GetOtherAutomixDeck(m_automixDeck), false);
    m_mixNow = 0;
}

void BassControl::receive_messageBox_res(int res, int channel)
{
    m_questionPending = false;
    const bool continueFlag = m_automixContinue;
    m_automixContinue = false;
    if (res == QMessageBox::No)
        return;
    for (BassStream* deck : m_decks) {
        if (deck->isPlaying())
            closeDeck(deck);
    }
    BeginAutomix(channel, continueFlag);
}

} // namespace dj::audio
