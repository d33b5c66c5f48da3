#pragma once
// What ties a channel to others besides its device: the mixer it is a source
// of, the sources of a mixer, the shared ring of a split stream, its filters.
// Freeing a channel undoes these links.

namespace snd::detail {

class Channel;

// Before the channel is shut down: it leaves the mixer it is a source of.
void unlinkBeforeFree(Channel& channel);
// After the shutdown (no callback of it runs any more): a mixer lets its
// sources go (not freed), a split reader leaves its ring, filters are dropped.
void releaseAfterFree(Channel& channel);

}  // namespace snd::detail
