/*
 * An atomic global holds the link that install sets and installed reads; a link's destructor
 * clears it only while it still points at that link.
 */
#include "audio/deck/deck_library_link.h"

#include <atomic>

namespace dj::audio {

namespace {
std::atomic<DeckLibraryLink*> g_link{nullptr};
}  // namespace

DeckLibraryLink::~DeckLibraryLink()
{
    DeckLibraryLink* self = this;
    g_link.compare_exchange_strong(self, nullptr);
}

void DeckLibraryLink::install(DeckLibraryLink* link) { g_link.store(link); }

DeckLibraryLink* DeckLibraryLink::installed() { return g_link.load(); }

}  // namespace dj::audio

#include "moc_deck_library_link.cpp"
