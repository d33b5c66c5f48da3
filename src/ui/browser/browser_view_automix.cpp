// Automix controls and mixing a track from the browser.
#include "ui/browser/browser_view.h"

#include "app/base/app_settings.h"
#include "library/db/playlist_database.h"
#include "library/models/types/automix_options.h"
#include "library/models/search_table_model.h"
#include "ui/browser/track_list_view.h"

#include <QtCore/QFileInfo>
#include <QtGui/QAction>
#include <QtGui/QActionGroup>

#include <optional>

namespace dj::view {

namespace {

struct FadeLength {
    const char* text;
    int seconds;
};

// The fade length entries in their order.
constexpr FadeLength kFadeLengths[] = {{"0s", 0}, {"1s", 1}, {"2s", 2}, {"4s", 4}, {"8s", 8}, {"16s", 16}};

// A value that names this browser as the sender of a broadcast.
dj::control_value automixBroadcast(const QString& instanceId)
{
    dj::control_value value;
    value.text = instanceId;
    return value;
}

// The fade length items; none before the menu is built.
QList<QAction*> fadeItems(const QActionGroup* group)
{
    return group ? group->actions() : QList<QAction*>();
}

// The seconds of the last checked fade length item, in the order of the
// lengths; none when no item is checked.
std::optional<int> lastCheckedFadeSeconds(const QList<QAction*>& items)
{
    std::optional<int> seconds;
    for (const FadeLength& length : kFadeLengths) {
        for (QAction* item : items) {
            if (item->isChecked() && item->text() == QLatin1String(length.text))
                seconds = length.seconds;
        }
    }
    return seconds;
}

}  // namespace

bool browser_view::automixRunning() const
{
    return m_startAutomixAction && m_startAutomixAction->text() == tr("Stop Automix");
}

void browser_view::StartAutomix() { sendLearnable(dj::ACTION_automix, m_channel, dj::control_value()); }

void browser_view::ContinueAutomix() { sendLearnable(dj::ACTION_automix_continue, m_channel, dj::control_value()); }

void browser_view::FadeDurationChanged()
{
    const QList<QAction*> items = fadeItems(m_fadeGroup);
    for (QAction* item : items) {
        if (item->isChecked()) {
            dj::control_value value = automixBroadcast(m_instanceId);
            value.extra = item->text();
            sendLearnable(dj::ACTION_browser_updateview, m_channel, value);
            break;
        }
    }
    if (const std::optional<int> seconds = lastCheckedFadeSeconds(items))
        dj::dbase::HPlaylistDatabase::getInstance()->SetFadeDuration(*seconds);
    dj::dbase::HPlaylistDatabase::getInstance()->SendAutomixOptions();
}

void browser_view::SendAutomixOptions()
{
    dj::control_value value;
    value.extra = QVariant::fromValue(dj::AutomixOptions{0, lastCheckedFadeSeconds(fadeItems(m_fadeGroup)).value_or(4)});
    sendLearnable(dj::ACTION_automix_config, m_channel, value);
}

void browser_view::RepeatPlaylist()
{
    dj::control_value value = automixBroadcast(m_instanceId);
    value.parser_flag = m_repeatAction && m_repeatAction->isChecked();
    sendLearnable(dj::ACTION_browser_updateview, m_channel, value);
}

void browser_view::MixSong(dj::UIChannelIdEnum channel)
{
    MixSong(m_table->GetSongToMixIndex(channel, false), dj::UIChannelIdEnum(m_channel), true);
}

void browser_view::MixSong(QModelIndex index, dj::UIChannelIdEnum channel, bool autoplay)
{
    const QString path =
        index.model() ? index.data(dj::dbase::SearchTableModel::PathRole2).toString() : QString();
    dj::control_value value;
    if (path.isEmpty()) {
        value.text = tr("There are no tracks in the playlist.");
    } else if (!QFileInfo::exists(path)) {
        value.text = tr("File %1 does not exist. Please relocate.").arg(path);
    } else {
        dj::dbase::HPlaylistDatabase* library = dj::dbase::HPlaylistDatabase::getInstance();
        if (automixRunning() && !library->SetCurrentTrack(path, channel))
            return;
        // A file the library does not hold (the table may outlive a switch
        // of the database) is mixed without a counter.
        const dj::dbase::TrackPtr track = library->m_allTracksValue(path);
        if (track && !dj::global_settings.learn_mode)
            track->raiseMixCount();
        value.text = path;
        sendLearnable(autoplay ? dj::ACTION_mix : dj::ACTION_mix_load, channel, value);
        return;
    }
    sendLearnable(dj::ACTION_browser_error, 0, value);
}

}  // namespace dj::view
