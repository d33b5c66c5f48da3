#pragma once
// A deck with a real track pair installed through its scratcher proxy (a
// scratcher with its stretcher on a decoding ring buffer of a generated
// file), paused at frame 0 unless asked to play; the pair outlives the deck.
// Timer slots are run by name, the way their timers would run them.
#include "deck_stream_test_support.h"
#include "scratcher_test_support.h"

#include <QtCore/QMetaObject>

#include <gtest/gtest.h>

namespace orvane::test::deck {

struct DeckOnTrack {
    explicit DeckOnTrack(const fs::path& file, bool playing = false)
        : rig(file)
        , deck(1)
    {
        if (!playing)
            rig.scratcher->setPlayFactor(0.0);
        deck.scratcher().SetPlayScratcher(rig.scratcher.get(), rig.ring.get());
    }

    ScratchRig rig;
    TestDeck deck;
};

// Runs a timer's slot of the deck now, in this thread.
inline void runSlot(dj::audio::BassStream& deck, const char* slot)
{
    ASSERT_TRUE(QMetaObject::invokeMethod(&deck, slot, Qt::DirectConnection)) << slot;
}

// The value carried by an AudioProp emission.
inline double propValue(const QVariant& v)
{
    return v.value<dj::AudioProp>().value;
}

}  // namespace orvane::test::deck
