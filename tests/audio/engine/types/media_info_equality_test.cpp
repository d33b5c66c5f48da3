// Two media records are the same file's information when texts, numbers and
// covers agree; the producer's int and the comment do not count.
#include "audio/engine/types/media_info_fixture.h"

#include <QtGui/QColor>

#include <gtest/gtest.h>

#include <functional>

namespace {

using dj::AudioMediaInfo;

// Checks AudioMediaInfo's equality operator. Each Difference row names a member, a change applied
// to a copy of the filled fixture, and whether the copy must still compare equal. Only the id and
// comment rows stay equal; a changed text, a changed number, a repainted cover pixel, a null cover
// or a cleared artist all make the records differ. Each row is compared in both orders, so the
// operator must be symmetric. A second test checks that a copy shares the cover's pixel data until
// one side writes to it.
struct Difference {
    const char* member;
    std::function<void(AudioMediaInfo&)> change;
    bool stillEqual;
};

TEST(MediaInfoEquality, OnlyTheIdAndTheCommentAreIgnored)
{
    const std::vector<Difference> cases = {
        {"id", [](AudioMediaInfo& m) { m.id = 2; }, true},
        {"comment", [](AudioMediaInfo& m) { m.comment = QStringLiteral("other"); }, true},
        {"path", [](AudioMediaInfo& m) { m.path += QLatin1Char('x'); }, false},
        {"file name", [](AudioMediaInfo& m) { m.fileName += QLatin1Char('x'); }, false},
        {"artist", [](AudioMediaInfo& m) { m.artist += QLatin1Char('x'); }, false},
        {"title", [](AudioMediaInfo& m) { m.title += QLatin1Char('x'); }, false},
        {"album", [](AudioMediaInfo& m) { m.album += QLatin1Char('x'); }, false},
        {"genre", [](AudioMediaInfo& m) { m.genre += QLatin1Char('x'); }, false},
        {"year", [](AudioMediaInfo& m) { m.year = QStringLiteral("2005"); }, false},
        {"track number", [](AudioMediaInfo& m) { m.trackNumber = QStringLiteral("4"); }, false},
        {"composer", [](AudioMediaInfo& m) { m.composer += QLatin1Char('x'); }, false},
        {"album artist", [](AudioMediaInfo& m) { m.albumArtist += QLatin1Char('x'); }, false},
        {"bpm", [](AudioMediaInfo& m) { m.bpm = 130.5f; }, false},
        {"length", [](AudioMediaInfo& m) { m.length = 240.0; }, false},
        {"bitrate", [](AudioMediaInfo& m) { m.bitrate = 320.0; }, false},
        {"sample rate", [](AudioMediaInfo& m) { m.sampleRate = 44100.0f; }, false},
        {"cover pixel", [](AudioMediaInfo& m) { m.cover.setPixelColor(1, 1, QColor(Qt::red)); }, false},
        {"no cover", [](AudioMediaInfo& m) { m.cover = QImage(); }, false},
        {"empty artist", [](AudioMediaInfo& m) { m.artist.clear(); }, false},
    };
    const AudioMediaInfo original = orvane::test::engine::filledMediaInfo();
    for (const Difference& c : cases) {
        SCOPED_TRACE(c.member);
        // Starts every row from a fresh copy so that one row's change cannot leak into the next.
        AudioMediaInfo changed = original;
        c.change(changed);
        EXPECT_EQ(changed == original, c.stillEqual);
        EXPECT_EQ(original == changed, c.stillEqual);
    }
}

TEST(MediaInfoEquality, ACopyIsEqualAndSharesItsCover)
{
    const AudioMediaInfo original = orvane::test::engine::filledMediaInfo();
    AudioMediaInfo copy = original;
    EXPECT_TRUE(copy == original);
    // Equal constBits pointers show that the copied QImage shares its buffer rather than holding
    // its own pixels.
    EXPECT_EQ(copy.cover.constBits(), original.cover.constBits());
    copy.cover.setPixelColor(0, 0, QColor(Qt::green));  // detaches: the original keeps its cover
    // The fixture filled the cover blue, so blue here proves the write changed only the copy.
    EXPECT_EQ(original.cover.pixelColor(0, 0), QColor(Qt::blue));
}

} // namespace
