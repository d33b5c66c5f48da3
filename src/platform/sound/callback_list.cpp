/*
 * Keeps a singly linked list of callback entries ordered by priority, plus a graveyard of unlinked
 * entries; the destructor frees both.
 */
#include "platform/sound/callback_list.h"

namespace snd::detail {

namespace {
void freeChain(CallbackEntry* e)
{
    while (e) {
        CallbackEntry* next = e->next;
        delete e;
        e = next;
    }
}
}  // namespace

CallbackList::~CallbackList()
{
    freeChain(head_);
    freeChain(graveyard_);
}

void CallbackList::insert(CallbackEntry* entry)
{
    CallbackEntry** link = &head_;
    // Because the test is >=, the walk passes entries of equal priority. With priorities 5,3 in
    // the list, a new 3 lands after the existing 3.
    while (*link && (*link)->priority >= entry->priority)
        link = &(*link)->next;
    entry->next = *link;
    *link = entry;
}

bool CallbackList::markRemoved(Handle handle)
{
    for (CallbackEntry* e = head_; e; e = e->next) {
        // Only the first live entry with this handle is marked. dirty_ lets purge skip its walk
        // when nothing was removed.
        if (e->handle == handle && !e->removed) {
            e->removed = true;
            dirty_ = true;
            return true;
        }
    }
    return false;
}

void CallbackList::purge()
{
    if (!dirty_)
        return;
    CallbackEntry** link = &head_;
    while (*link) {
        CallbackEntry* e = *link;
        if (e->removed) {
            *link = e->next;
            // Removed entries are pushed onto the front of the graveyard, and their memory stays
            // there until freeGraveyard.
            e->next = graveyard_;
            graveyard_ = e;
        } else {
            link = &e->next;
        }
    }
    dirty_ = false;
}

void CallbackList::freeGraveyard()
{
    freeChain(graveyard_);
    graveyard_ = nullptr;
}

}  // namespace snd::detail
