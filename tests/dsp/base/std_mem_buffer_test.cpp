/*
 * Checks the byte queue's drop-oldest writes and all-or-nothing reads. A write that outgrows the
 * free space discards the oldest bytes, even a write longer than the whole capacity. A read
 * succeeds only when enough bytes are stored, and with a null destination it just discards them.
 * Fixed cases compare exact byte vectors, and a random run follows a deque model with used plus
 * free equal to the capacity.
 */
#include "dsp/base/std_mem_buffer.h"

#include <gtest/gtest.h>

#include <deque>
#include <numeric>
#include <random>
#include <vector>

namespace {

// Fills n bytes counting up from start; the cast wraps past 255, and sequence(74, 100) runs 100 to
// 173.
std::vector<unsigned char> sequence(int n, int start)
{
    std::vector<unsigned char> v(n);
    for (int i = 0; i < n; ++i) {
        v[i] = static_cast<unsigned char>(start + i);
    }
    return v;
}

TEST(StdMemBufferTest, AWriteLongerThanTheCapacityKeepsItsLastBytes)
{
    CStdMemBuffer buffer(64);
    const auto first = sequence(20, 0);
    ASSERT_EQ(buffer.putBlock(first.data(), 20), 1);
    const auto big = sequence(74, 100);
    // 20 + 74 = 94 bytes meet 64 slots, so the whole first block and the first 10 bytes of the
    // second are dropped.
    ASSERT_EQ(buffer.putBlock(big.data(), 74), 1);
    EXPECT_EQ(buffer.getUsed(), 64);
    EXPECT_EQ(buffer.getFree(), 0);
    std::vector<unsigned char> out(64);
    ASSERT_EQ(buffer.getBlock(out.data(), 64), 1);
    EXPECT_EQ(out, std::vector<unsigned char>(big.begin() + 10, big.end()));
}

TEST(StdMemBufferTest, AWriteLargerThanTheFreeSpaceDropsTheOldestBytes)
{
    CStdMemBuffer buffer(128);
    const auto old = sequence(88, 0);
    buffer.putBlock(old.data(), 88);
    ASSERT_EQ(buffer.getFree(), 40);
    const auto fresh = sequence(100, 150);
    // 88 + 100 = 188 bytes in 128 slots drop the 60 oldest, leaving old bytes 60 to 87 ahead of
    // all 100 new ones.
    buffer.putBlock(fresh.data(), 100);
    EXPECT_EQ(buffer.getUsed(), 128);
    std::vector<unsigned char> out(128);
    ASSERT_EQ(buffer.getBlock(out.data(), 128), 1);
    std::vector<unsigned char> expected(old.begin() + 60, old.end());
    expected.insert(expected.end(), fresh.begin(), fresh.end());
    EXPECT_EQ(out, expected);
}

TEST(StdMemBufferTest, ShortReadsFailAndNullDestinationsSkip)
{
    CStdMemBuffer buffer(16);
    const auto data = sequence(10, 1);
    buffer.putBlock(data.data(), 10);
    unsigned char out[16] = {};
    // Asking for 11 of 10 stored bytes fails and consumes nothing.
    EXPECT_EQ(buffer.getBlock(out, 11), 0);
    EXPECT_EQ(buffer.getUsed(), 10);
    EXPECT_EQ(buffer.getBlock(out, 0), 0);
    EXPECT_EQ(buffer.putBlock(data.data(), 0), 0);
    EXPECT_EQ(buffer.putBlock(data.data(), -3), 0);
    EXPECT_EQ(buffer.getBlock(out, -1), 0);
    // A null destination still consumes 4 bytes, values 1 to 4, so the next read of 6 starts at 5.
    EXPECT_EQ(buffer.getBlock(nullptr, 4), 1);
    EXPECT_EQ(buffer.getBlock(out, 6), 1);
    EXPECT_EQ(out[0], 5);
    EXPECT_EQ(out[5], 10);
    buffer.putBlock(data.data(), 7);
    buffer.clear();
    EXPECT_EQ(buffer.getUsed(), 0);
    EXPECT_EQ(buffer.getFree(), 16);

    CStdMemBuffer empty(0);
    // With no capacity a write still reports success but stores nothing.
    EXPECT_EQ(empty.putBlock(data.data(), 3), 1);
    EXPECT_EQ(empty.getUsed(), 0);
    EXPECT_EQ(empty.getBlock(out, 1), 0);
}

// Random writes and reads, crossing the end of the array in every way,
// against a byte queue with the drop-oldest rule.
TEST(StdMemBufferTest, RandomOperationsFollowTheModel)
{
    for (int capacity : {1, 7, 64, 4096}) {
        CStdMemBuffer buffer(capacity);
        std::deque<unsigned char> model;
        std::mt19937 rng(static_cast<unsigned>(capacity));
        unsigned char next = 0;
        for (int step = 0; step < 4000; ++step) {
            // Lengths reach one and a half times the capacity plus one, so many writes overflow
            // the free space.
            const int n = std::uniform_int_distribution<int>(0, capacity + capacity / 2 + 1)(rng);
            if (rng() % 2) {
                std::vector<unsigned char> block(n);
                for (auto& b : block) {
                    b = next++;
                }
                EXPECT_EQ(buffer.putBlock(block.data(), n), n > 0 ? 1 : 0);
                model.insert(model.end(), block.begin(), block.end());
                while (static_cast<int>(model.size()) > capacity) {
                    model.pop_front();
                }
            } else {
                std::vector<unsigned char> out(n);
                // Every n divisible by 3, zero included, reads into null, so those bytes are
                // popped from the model unchecked.
                const int got = buffer.getBlock(n % 3 == 0 ? nullptr : out.data(), n);
                ASSERT_EQ(got, (n > 0 && n <= static_cast<int>(model.size())) ? 1 : 0) << step;
                if (got) {
                    for (int i = 0; i < n; ++i) {
                        if (n % 3 != 0) {
                            ASSERT_EQ(out[i], model.front()) << step;
                        }
                        model.pop_front();
                    }
                }
            }
            ASSERT_EQ(buffer.getUsed(), static_cast<int>(model.size())) << step;
            ASSERT_EQ(buffer.getFree(), capacity - static_cast<int>(model.size()));
        }
    }
}

} // namespace
