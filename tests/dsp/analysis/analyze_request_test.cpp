// The analysis request is known by its path alone.
#include "dsp/analysis/analyze_request.h"

#include <QtCore/QSet>

#include <gtest/gtest.h>

namespace {

// Equality and the hash go by the path alone: deck and import differ in priority, channel, force
// and bpmHint, yet compare equal and hash alike with seed 7.
TEST(AnalyzeRequest, OnePathIsOneRequestWhateverItsOtherFields)
{
    dj::stAnalyzeTracksPriority deck;
    deck.path = QStringLiteral("/music/track.mp3");
    deck.priority = dj::ANALYZE_urgent;
    deck.channel = 2;
    dj::stAnalyzeTracksPriority import;
    import.path = deck.path;
    import.force = true;
    import.bpmHint = 128.0f;
    dj::stAnalyzeTracksPriority other = deck;
    other.path = QStringLiteral("/music/other.mp3");

    EXPECT_EQ(deck, import);
    EXPECT_EQ(qHash(deck, 7), qHash(import, 7));
    EXPECT_FALSE(deck == other);
    QSet<dj::stAnalyzeTracksPriority> set{import};
    set.insert(deck);
    set.insert(other);
    EXPECT_EQ(set.size(), 2);
    // QSet::insert leaves the set unchanged for an equal element, so import, inserted first with
    // force set, stays in place of deck.
    EXPECT_TRUE(set.find(deck)->force);  // the first request stays
}

} // namespace
