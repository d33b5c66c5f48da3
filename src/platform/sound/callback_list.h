#pragma once
// An ordered list of callbacks (DSPs, syncs or taps) of one channel. Changes
// and walks happen under the channel's processing lock; a removal made from
// inside a walk only marks the entry, and purge() unlinks it afterwards
// without freeing memory (the graveyard is freed outside the audio path).

#include "platform/sound/sound.h"

namespace snd::detail {

struct CallbackEntry {
    Handle handle = 0;
    int priority = 0;
    void* user = nullptr;
    DspProc dsp = nullptr;
    SyncProc sync = nullptr;
    TapProc tap = nullptr;
    SyncType syncType = SyncType::End;
    std::uint64_t param = 0;
    bool removed = false;
    CallbackEntry* next = nullptr;
};

class CallbackList {
public:
    CallbackList() = default;
    CallbackList(const CallbackList&) = delete;
    CallbackList& operator=(const CallbackList&) = delete;
    ~CallbackList();

    // Higher priority first; after every entry of the same priority.
    void insert(CallbackEntry* entry);
    bool markRemoved(Handle handle);  // false when not listed (or already removed)
    void purge();                     // unlink marked entries into the graveyard
    void freeGraveyard();
    CallbackEntry* head() const { return head_; }
    bool empty() const { return head_ == nullptr; }

private:
    CallbackEntry* head_ = nullptr;
    CallbackEntry* graveyard_ = nullptr;
    bool dirty_ = false;
};

}  // namespace snd::detail
