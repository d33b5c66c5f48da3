/*
 * Tests the templated ring buffer for float and double: creation rounding the length up to a power
 * of two, block Put and Get wrapping across the array end, a fill kept modulo the capacity, the
 * downward-writing delay line with its taps and fractional reads, and a random run against a deque
 * model. Each test builds its buffer through RingHandle and asserts the creation code first. It
 * then sets and reads the index fields directly to force and check exact slot layouts.
 */
#include "dsp/base/dsp_instance.h"
#include "dsp/base/dsp_result.h"
#include "dsp/base/ring_buffer.h"

#include <gtest/gtest.h>

#include <deque>
#include <random>
#include <vector>

namespace {

// Creates the ring in the constructor and keeps the returned code in result, so each test can
// assert success before dereferencing through operator->.
template <typename T>
class RingHandle {
public:
    explicit RingHandle(unsigned int length) { result = dspCreateInstance(ring, length); }
    CRingBuffer<T>* operator->() const { return ring.get(); }
    DspInstance<CRingBuffer<T>> ring;
    int result = -1;
};

template <typename T>
class RingBufferTest : public ::testing::Test {};
using ElementTypes = ::testing::Types<float, double>;
TYPED_TEST_SUITE(RingBufferTest, ElementTypes);

TYPED_TEST(RingBufferTest, CapacityIsTheLengthRoundedUpToAPowerOfTwo)
{
    // Each pair is {requested length, expected capacity}: 5 becomes 8 and 16385 becomes 32768,
    // while exact powers such as 4 and 16384 stay; the mask is capacity minus one so that index &
    // mask wraps.
    const unsigned int cases[][2] = {{1, 1}, {3, 4}, {4, 4}, {5, 8}, {1000, 1024}, {16384, 16384}, {16385, 32768}};
    for (const auto& c : cases) {
        RingHandle<TypeParam> h(c[0]);
        ASSERT_EQ(h.result, kDspOk) << c[0];
        EXPECT_EQ(h->m_iCapacity, static_cast<int>(c[1])) << c[0];
        EXPECT_EQ(h->m_iMask, static_cast<int>(c[1]) - 1);
        EXPECT_EQ(h->GetFill(), 0);
        EXPECT_EQ(h->m_iReadIdx, 0);
        EXPECT_EQ(h->m_iWriteIdx, 0);
        EXPECT_EQ(h->m_iPrevIdx, 0);
        // A new buffer must read zero over its whole capacity, not just the requested length.
        for (int i = 0; i < h->m_iCapacity; ++i) {
            ASSERT_EQ(h->m_pData[i], TypeParam(0)) << i;
        }
    }
    // The pointer is preset to a non-null value so the test can see that a refused length of zero
    // writes null into it; destroying that null is refused too.
    CRingBuffer<TypeParam>* ring = reinterpret_cast<CRingBuffer<TypeParam>*>(0x1);
    EXPECT_EQ(CRingBuffer<TypeParam>::CreateInstance(ring, 0), kDspErrInvalidArgument);
    EXPECT_EQ(ring, nullptr);
    EXPECT_EQ(CRingBuffer<TypeParam>::DestroyInstance(ring), kDspErrInvalidArgument);
}

TYPED_TEST(RingBufferTest, PutAcrossTheEndWrapsToTheStart)
{
    RingHandle<TypeParam> h(8);
    ASSERT_EQ(h.result, kDspOk);
    // Both indices start at 6 of 8 slots, so four elements land in 6, 7, 0, 1 and the write index
    // ends at (6 + 4) & 7 = 2.
    h->m_iWriteIdx = 6;
    h->m_iReadIdx = 6;
    const TypeParam block[] = {1, 2, 3, 4};
    h->Put(block, 4);
    EXPECT_EQ(h->m_pData[6], 1);
    EXPECT_EQ(h->m_pData[7], 2);
    EXPECT_EQ(h->m_pData[0], 3);
    EXPECT_EQ(h->m_pData[1], 4);
    EXPECT_EQ(h->m_iWriteIdx, 2);
    EXPECT_EQ(h->m_iPrevIdx, 6);
    EXPECT_EQ(h->GetFill(), 4);

    TypeParam out[4] = {};
    EXPECT_TRUE(h->Get(out, 4));
    EXPECT_EQ(h->m_iPrevIdx, 6);
    EXPECT_EQ(h->m_iReadIdx, 2);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(out[i], block[i]);
    }
}

TYPED_TEST(RingBufferTest, AFullQueueReadsAsEmpty)
{
    RingHandle<TypeParam> h(8);
    ASSERT_EQ(h.result, kDspOk);
    // Eight single puts into 8 slots bring the write index back onto the read index, so the fill,
    // kept modulo the capacity, is 0 and nothing can be read.
    for (int i = 0; i < 8; ++i) {
        const TypeParam v = TypeParam(i + 1);
        h->Put(&v, 1);
    }
    EXPECT_EQ(h->GetFill(), 0);
    TypeParam out = 0;
    EXPECT_FALSE(h->Get(&out, 1));
}

TYPED_TEST(RingBufferTest, DelayLineWritesDownwardsAndReadsBackAtDelays)
{
    RingHandle<TypeParam> h(8);
    ASSERT_EQ(h.result, kDspOk);
    // Push writes at the write index and then steps it down: slot 0, then 7, then 6, leaving the
    // write index at 5. TapBeforePush(d) reads d above the write index (6 + 1 = 7 holds 2), Tap(d)
    // reads d above the newest, and ReadFrac(1.5) blends slots 6 and 7 to 2.5.
    h->Push(1);
    h->Push(2);
    EXPECT_EQ(h->TapBeforePush(1), 2);
    EXPECT_EQ(h->TapBeforePush(2), 1);
    h->Push(3);
    EXPECT_EQ(h->m_pData[6], 3);
    EXPECT_EQ(h->m_pData[7], 2);
    EXPECT_EQ(h->m_pData[0], 1);
    EXPECT_EQ(h->m_iWriteIdx, 5);
    EXPECT_EQ(h->m_iPrevIdx, 6);
    EXPECT_EQ(h->Tap(0), 3);
    EXPECT_EQ(h->Tap(1), 2);
    EXPECT_EQ(h->Tap(2), 1);
    // Before the next push, delay 1 is the newest sample; fractions interpolate.
    EXPECT_EQ(h->ReadFrac(TypeParam(1)), 3);
    EXPECT_NEAR(h->ReadFrac(TypeParam(1.5)), 2.5, 1e-6);
    EXPECT_NEAR(h->ReadFrac(TypeParam(2.25)), 1.75, 1e-6);
    EXPECT_NEAR(h->ReadFrac(TypeParam(0.5)), 1.5, 1e-6); // between the free slot (0) and the newest
}

// Random queue operations against a model that knows the two rules: a put
// of n elements may make the buffer "wrap" (fill = (stored) mod capacity),
// and a get succeeds only when the fill holds n.
TYPED_TEST(RingBufferTest, RandomQueueOperationsFollowTheModel)
{
    // Lengths 1, 5, 16 and 100 give capacities 1, 8, 16 and 128; with capacity 1 every fill is 0
    // modulo 1, so each non-empty Get must fail. Seeding with the length makes a failing step
    // repeat.
    for (unsigned int length : {1u, 5u, 16u, 100u}) {
        RingHandle<TypeParam> h(length);
        ASSERT_EQ(h.result, kDspOk);
        const int capacity = h->m_iCapacity;
        std::mt19937 rng(length);
        std::deque<TypeParam> model;
        TypeParam next = 1;
        for (int step = 0; step < 3000; ++step) {
            // n reaches the capacity itself, a put that leaves the fill unchanged modulo the
            // capacity.
            const int n = std::uniform_int_distribution<int>(0, capacity)(rng);
            if (rng() % 2) {
                std::vector<TypeParam> block(n);
                for (auto& v : block) {
                    v = next++;
                }
                h->Put(block.data(), n);
                model.insert(model.end(), block.begin(), block.end());
                // What the indices can express: the newest (stored mod capacity) elements.
                const size_t visible = model.size() % static_cast<size_t>(capacity);
                model.erase(model.begin(), model.end() - static_cast<long>(visible));
            } else {
                // One extra slot preset to -1 catches a Get that writes past n elements.
                std::vector<TypeParam> out(n + 1, TypeParam(-1));
                const bool ok = h->Get(out.data(), n);
                ASSERT_EQ(ok, n > 0 && n <= static_cast<int>(model.size())) << "step " << step;
                if (ok) {
                    for (int i = 0; i < n; ++i) {
                        ASSERT_EQ(out[i], model.front()) << "step " << step;
                        model.pop_front();
                    }
                }
                ASSERT_EQ(out[n], TypeParam(-1));
            }
            ASSERT_EQ(h->GetFill(), static_cast<int>(model.size())) << "step " << step;
        }
    }
}

TYPED_TEST(RingBufferTest, ABlockLongerThanTheCapacityKeepsItsTail)
{
    RingHandle<TypeParam> h(4);
    ASSERT_EQ(h.result, kDspOk);
    // Six elements from index 3 of 4 slots go to 3, 0, 1, 2, 3, 0, so 5 and 6 overwrite 1 and 2
    // and the write index ends at (3 + 6) & 3 = 1.
    h->m_iWriteIdx = h->m_iReadIdx = 3;
    const TypeParam block[] = {1, 2, 3, 4, 5, 6};
    h->Put(block, 6);
    EXPECT_EQ(h->m_iWriteIdx, 1);
    EXPECT_EQ(h->m_iPrevIdx, 3);
    // The element just below the write index is the newest.
    EXPECT_EQ(h->m_pData[0], 6);
    EXPECT_EQ(h->m_pData[3], 5);
    EXPECT_EQ(h->m_pData[2], 4);
    EXPECT_EQ(h->m_pData[1], 3);

    // Reset returns the write index to 0 and clears the stored samples.
    h->Reset();
    EXPECT_EQ(h->m_iWriteIdx, 0);
    EXPECT_EQ(h->m_pData[0], 0);
}

} // namespace
