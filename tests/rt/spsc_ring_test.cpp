// The single-producer single-consumer ring: all-or-nothing pushes, partial
// pops, wrap-around, and a producer and a consumer thread that see every
// element once and in order, without allocating.
#include "rt/spsc_ring.h"
#include "support/allocation_watch.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <thread>
#include <vector>

namespace orvane::test::rt {
namespace {

TEST(SpscRing, PushesWholeOrNothingAndWrapsAround)
{
    ::rt::SpscRing<int> ring(5);
    const int a[] = {1, 2, 3, 4};
    EXPECT_TRUE(ring.push(a, 3));
    EXPECT_FALSE(ring.push(a, 3));  // 2 places left: nothing is taken
    EXPECT_EQ(ring.available(), 3u);
    int out[8] = {};
    EXPECT_EQ(ring.pop(out, 2), 2u);
    EXPECT_EQ(out[0], 1);
    EXPECT_EQ(out[1], 2);
    EXPECT_TRUE(ring.push(a, 4));  // wraps around the end of the storage
    EXPECT_EQ(ring.pop(out, 8), 5u);
    EXPECT_EQ(std::vector<int>(out, out + 5), (std::vector<int>{3, 1, 2, 3, 4}));
    EXPECT_EQ(ring.pop(out, 8), 0u);
    EXPECT_EQ(::rt::SpscRing<float>(0).capacity(), 1u);
}

TEST(SpscRing, TwoThreadsSeeEveryElementOnceInOrder)
{
    constexpr std::uint32_t kTotal = 200000;
    ::rt::SpscRing<std::uint32_t> ring(257);
    std::int64_t producerAllocations = -1;
    std::thread producer([&] {
        const AllocationWatch watch;
        std::uint32_t chunk[7];
        for (std::uint32_t next = 0; next < kTotal;) {
            const std::uint32_t n = std::min<std::uint32_t>(1 + next % 7, kTotal - next);
            for (std::uint32_t i = 0; i < n; ++i)
                chunk[i] = next + i;
            if (ring.push(chunk, n))
                next += n;
            else
                std::this_thread::yield();
        }
        producerAllocations = watch.allocations();
    });
    std::uint32_t expected = 0;
    bool inOrder = true;
    std::uint32_t buffer[64];
    while (expected < kTotal) {
        const std::size_t got = ring.pop(buffer, 1 + expected % 64);
        for (std::size_t i = 0; i < got; ++i)
            inOrder = inOrder && buffer[i] == expected++;
        if (got == 0)
            std::this_thread::yield();
    }
    producer.join();
    EXPECT_TRUE(inOrder);
    EXPECT_EQ(ring.available(), 0u);
    EXPECT_EQ(producerAllocations, 0);
}

}  // namespace
}  // namespace orvane::test::rt
