// The cover cache with lowered limits: emptying the scaled store at its
// limit, exact-size lookups, the lookup order of the two paths, eviction of
// the least recently used unscaled covers, repeated paths and the scaling
// rule; and one instance under concurrent first calls (in a fresh process).
#include "library/db/covers/cover_image_manager.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <functional>
#include <thread>

namespace cover_image_manager_test {

using dj::CoverImageManager;

// Bytes of a 100 x 100 picture of 32 bits per pixel.
constexpr qint64 kSquareBytes = 100 * 100 * 4;

// Counter behind steppingClock. It is never reset, so stamps keep rising across cases and across
// tests.
std::atomic<qint64> s_tick{0};

// Each stamp one millisecond after the last, so no two entries share one.
QDateTime steppingClock() { return QDateTime::fromMSecsSinceEpoch(1'700'000'000'000 + ++s_tick, Qt::UTC); }

// ARGB32 stores 4 bytes per pixel, which is what kSquareBytes and the byte counts below assume;
// for example, 10 x 10 gives 400 bytes.
QImage picture(int width, int height, QColor colour = Qt::red)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(colour);
    return image;
}

// A null image yields an invalid QColor, so a missing entry never equals a real colour.
QColor colourOf(const QImage& image) { return image.isNull() ? QColor() : image.pixelColor(0, 0); }

struct CacheCase {
    const char* name;
    std::function<void(CoverImageManager&)> run;
};

class CoverCache : public ::testing::Test {
protected:
    // Installs the stepping clock before each test, so the recency order among cached entries is
    // decided by distinct stamps.
    void SetUp() override { CoverImageManager::setClockForTests(&steppingClock); }
    void TearDown() override
    {
        // The cache is one shared instance, so its entries are reset before the test clock is
        // removed; without this, later tests would inherit this test's entries and lowered limits.
        CoverImageManager::getInstance()->resetForTests();
        CoverImageManager::setClockForTests(nullptr);
    }
};

TEST_F(CoverCache, StoresLooksUpAndEvictsWithinItsLimits)
{
    const QSize square(100, 100);
    // Each case runs on the same instance after resetForTests sets a scaled limit of one 100 x 100
    // picture (40000 bytes) and an unscaled limit of three (120000).
    const CacheCase cases[] = {
        {"exactly the scaled limit is allowed, one byte more empties the store",
         [&](CoverImageManager& cache) {
             // 100 x 100 x 4 = 40000 bytes, exactly the scaled limit, so it is kept.
             cache.addImage(QStringLiteral("a"), square, picture(100, 100), false);
             EXPECT_EQ(cache.scaledBytes(), kSquareBytes);
             EXPECT_FALSE(cache.getImage(QStringLiteral("a"), square).isNull());
             // 40000 + 4 = 40004 goes over the limit, so the scaled store is emptied and only the
             // 4-byte picture remains.
             cache.addImage(QStringLiteral("b"), QSize(1, 1), picture(1, 1), false);
             EXPECT_TRUE(cache.getImage(QStringLiteral("a"), square).isNull());
             EXPECT_FALSE(cache.getImage(QStringLiteral("b"), QSize(1, 1)).isNull());
             EXPECT_EQ(cache.scaledBytes(), 4);
         }},
        {"a lookup needs the exact requested size",
         [&](CoverImageManager& cache) {
             // Stored under 200 x 40; a request for 100 x 20 is not answered by scaling the stored
             // entry.
             cache.addImage(QStringLiteral("a"), QSize(200, 40), picture(200, 40), false);
             EXPECT_TRUE(cache.getImage(QStringLiteral("a"), QSize(100, 20)).isNull());
             EXPECT_FALSE(cache.getImage(QStringLiteral("a"), QSize(200, 40)).isNull());
         }},
        {"the cover path first, then the file path; ContainsCover of either",
         [&](CoverImageManager& cache) {
             const QSize s(10, 10);
             cache.addImage(QStringLiteral("cover.jpg"), s, picture(10, 10, Qt::red), false);
             cache.addImage(QStringLiteral("track.mp3"), s, picture(10, 10, Qt::blue), false);
             // With both paths cached, the cover path's picture (red) wins; with an empty or
             // unknown cover path, the file path's picture (blue) is returned.
             EXPECT_EQ(colourOf(cache.getImage(QStringLiteral("cover.jpg"), QStringLiteral("track.mp3"), s)),
                       QColor(Qt::red));
             EXPECT_EQ(colourOf(cache.getImage(QString(), QStringLiteral("track.mp3"), s)), QColor(Qt::blue));
             EXPECT_EQ(colourOf(cache.getImage(QStringLiteral("gone.jpg"), QStringLiteral("track.mp3"), s)),
                       QColor(Qt::blue));
             // Nothing is stored under 20 x 20, and an empty file path gives no fallback.
             EXPECT_TRUE(cache.getImage(QStringLiteral("cover.jpg"), QString(), QSize(20, 20)).isNull());
             EXPECT_TRUE(cache.getImage(QString(), QString(), s).isNull());
             // True when either path has any entry, whatever its size; false when both paths are
             // empty.
             EXPECT_TRUE(cache.ContainsCover(QStringLiteral("gone.jpg"), QStringLiteral("track.mp3")));
             EXPECT_TRUE(cache.ContainsCover(QStringLiteral("cover.jpg"), QString()));
             EXPECT_FALSE(cache.ContainsCover(QStringLiteral("gone.jpg"), QStringLiteral("other.mp3")));
             EXPECT_FALSE(cache.ContainsCover(QString(), QString()));
         }},
        {"200 x 100 fits 100 x 20 as 40 x 20 and expands to 100 x 50, kept under the requested size",
         [&](CoverImageManager& cache) {
             // 200 x 100 is 2:1. Fitting inside 100 x 20 is bounded by the height (20 x 2 = 40,
             // giving 40 x 20). Expanding (true) must cover 100 x 20 and is bounded by the width
             // (100 / 2 = 50, giving 100 x 50).
             cache.addImage(QStringLiteral("fit"), QSize(100, 20), picture(200, 100), false);
             cache.addImage(QStringLiteral("fill"), QSize(100, 20), picture(200, 100), true);
             EXPECT_EQ(cache.getImage(QStringLiteral("fit"), QSize(100, 20)).size(), QSize(40, 20));
             EXPECT_EQ(cache.getImage(QStringLiteral("fill"), QSize(100, 20)).size(), QSize(100, 50));
         }},
        {"null pictures and empty sizes leave nothing to find",
         [&](CoverImageManager& cache) {
             // A null picture, a zero-width size and a null original each leave both byte counts
             // at zero.
             cache.addImage(QStringLiteral("a"), square, QImage(), false);
             cache.addImage(QStringLiteral("a"), QSize(0, 10), picture(10, 10), false);
             cache.addOrigImage(QStringLiteral("a"), QImage());
             EXPECT_TRUE(cache.getImage(QStringLiteral("a"), square).isNull());
             EXPECT_TRUE(cache.getImage(QStringLiteral("a"), QSize(0, 10)).isNull());
             EXPECT_TRUE(cache.getOrigImage(QStringLiteral("a")).isNull());
             EXPECT_EQ(cache.scaledBytes(), 0);
             EXPECT_EQ(cache.unscaledBytes(), 0);
         }},
        {"the same path twice replaces the picture and counts both",
         [&](CoverImageManager& cache) {
             cache.addImage(QStringLiteral("a"), QSize(10, 10), picture(10, 10, Qt::red), false);
             cache.addImage(QStringLiteral("a"), QSize(10, 10), picture(10, 10, Qt::green), false);
             EXPECT_EQ(colourOf(cache.getImage(QStringLiteral("a"), QSize(10, 10))), QColor(Qt::green));
             // The old picture's bytes are not subtracted on replacement: 2 x 400 = 800, though
             // only the green picture is found.
             EXPECT_EQ(cache.scaledBytes(), 800);
             cache.addOrigImage(QStringLiteral("a"), picture(10, 10, Qt::red));
             cache.addOrigImage(QStringLiteral("a"), picture(10, 10, Qt::green));
             EXPECT_EQ(colourOf(cache.getOrigImage(QStringLiteral("a"))), QColor(Qt::green));
             EXPECT_EQ(cache.unscaledBytes(), 800);
         }},
        {"a full unscaled store evicts the least recently used entries",
         [&](CoverImageManager& cache) {
             // Three entries of 40000 bytes fill the 120000 limit exactly.
             for (const char* name : {"a", "b", "c"})
                 cache.addOrigImage(QString::fromLatin1(name), picture(100, 100));
             EXPECT_FALSE(cache.getOrigImage(QStringLiteral("a")).isNull());  // a is now the newest
             // d needs 40000 more bytes. After a's lookup, b is the least recently used, so only b
             // goes.
             cache.addOrigImage(QStringLiteral("d"), picture(100, 100));
             EXPECT_TRUE(cache.getOrigImage(QStringLiteral("b")).isNull());
             for (const char* name : {"a", "c", "d"})
                 EXPECT_FALSE(cache.getOrigImage(QString::fromLatin1(name)).isNull()) << name;
             // The lookups just above touched a, c and d in that order. The 80000-byte e therefore
             // evicts the two oldest, a and c, leaving d + e = 120000.
             cache.addOrigImage(QStringLiteral("e"), picture(100, 200));  // two entries' room
             EXPECT_TRUE(cache.getOrigImage(QStringLiteral("c")).isNull());
             EXPECT_TRUE(cache.getOrigImage(QStringLiteral("a")).isNull());
             EXPECT_FALSE(cache.getOrigImage(QStringLiteral("d")).isNull());
             EXPECT_EQ(cache.unscaledBytes(), 3 * kSquareBytes);
         }},
        {"a picture larger than the whole unscaled limit empties the store and stays",
         [&](CoverImageManager& cache) {
             cache.addOrigImage(QStringLiteral("a"), picture(100, 100));
             // 200 x 200 x 4 = 160000, above the 120000 limit. Every other entry is dropped, yet
             // huge is kept, so the count ends above the limit.
             cache.addOrigImage(QStringLiteral("huge"), picture(200, 200));
             EXPECT_TRUE(cache.getOrigImage(QStringLiteral("a")).isNull());
             EXPECT_EQ(cache.getOrigImage(QStringLiteral("huge")).size(), QSize(200, 200));
             EXPECT_EQ(cache.unscaledBytes(), 4 * kSquareBytes);
         }},
    };
    CoverImageManager& cache = *CoverImageManager::getInstance();
    for (const CacheCase& c : cases) {
        SCOPED_TRACE(c.name);
        cache.resetForTests(kSquareBytes, 3 * kSquareBytes);
        c.run(cache);
    }
}

// Two threads make the first call at once; the process's exit code tells
// whether they got the same instance.
[[noreturn]] void firstCallsAtOnce()
{
    // Spin barrier: each thread increments the counter and then waits until both have, so the two
    // getInstance calls start as close together as possible.
    std::atomic<int> ready{0};
    CoverImageManager* seen[2] = {nullptr, nullptr};
    auto call = [&](int i) {
        ++ready;
        while (ready.load() < 2) {}
        seen[i] = CoverImageManager::getInstance();
    };
    std::thread first(call, 0);
    std::thread second(call, 1);
    first.join();
    second.join();
    // _Exit ends the child at once without destructors or atexit handlers. Code 0 means both
    // threads saw the same non-null pointer and a later call returns it too.
    std::_Exit(seen[0] && seen[0] == seen[1] && seen[0] == CoverImageManager::getInstance() ? 0 : 1);
}

// The first calls must meet an unmade instance, so they run in a process of
// their own.
TEST(CoverCacheDeathTest, TwoConcurrentFirstCallsGetOneInstance)
{
    // The threadsafe style runs the death test in a freshly started copy of the binary, where the
    // instance has not yet been made; the empty pattern accepts any output.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(firstCallsAtOnce(), ::testing::ExitedWithCode(0), "");
}

}  // namespace cover_image_manager_test
