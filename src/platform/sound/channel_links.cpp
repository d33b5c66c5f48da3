/*
 * Cuts a channel's ties to others around its free: first it leaves its mixer under the membership
 * mutex, then its own release runs and its filter entries are erased.
 */
#include "platform/sound/channel_links.h"

#include "platform/sound/channel.h"
#include "platform/sound/filter_table.h"
#include "platform/sound/mixer_stream.h"

namespace snd::detail {

void unlinkBeforeFree(Channel& channel)
{
    std::lock_guard membership(mixerMembershipMutex());
    if (auto mixer = std::static_pointer_cast<MixerStream>(channel.mixerLink.lock()))
        mixer->remove(channel);
    channel.mixerLink.reset();
}

void releaseAfterFree(Channel& channel)
{
    channel.release();
    FilterTable::instance().eraseChannel(channel.handle());
}

}  // namespace snd::detail
