/*
 * Tests the DSP allocator's byte counter, its replaceable malloc, realloc and free functions, and
 * the 16-byte alignment of float buffers from dspfMalloc. Each test swaps in the counting or
 * failing functions below through dspAllocatorIf. The fixture's TearDown puts the default
 * functions back, so a replacement never carries over into a later test.
 */
#include "dsp/base/dsp_allocator.h"
#include "dsp/base/dsp_veclib.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>

namespace {

// Counts calls to both countingMalloc and countingFree. The test that reads it resets it first, so
// its expected 2 is one allocation plus one free.
int g_customCalls = 0;
int g_lastAlignment = 0;

void* countingMalloc(int size, dspAlloc::MemoryAlignment_t alignment)
{
    ++g_customCalls;
    g_lastAlignment = alignment;
    return std::malloc(static_cast<size_t>(size));
}

void* failingMalloc(int, dspAlloc::MemoryAlignment_t)
{
    return nullptr;
}

void countingFree(void* block)
{
    ++g_customCalls;
    std::free(block);
}

// Puts the default functions back whatever the test did.
class DspAllocatorTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        dspAllocatorIf::setCustomAllocator(&dspAllocator::defaultMalloc);
        dspAllocatorIf::setCustomReallocator(&dspAllocator::defaultRealloc);
        dspAllocatorIf::setCustomDeallocator(&dspAllocator::defaultFree);
    }
};

TEST_F(DspAllocatorTest, CountsBytesOfSuccessfulAllocationsOnly)
{
    const int64_t before = dspAllocator::getNumOfBytesAllocated();
    void* block = dspAllocator::malloc(1000, dspAlloc::kAlign4);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(dspAllocator::getNumOfBytesAllocated(), before + 1000);

    block = dspAllocator::realloc(block, 5000, dspAlloc::kAlign4);
    ASSERT_NE(block, nullptr);
    dspAllocator::free(block);
    EXPECT_EQ(dspAllocator::getNumOfBytesAllocated(), before + 1000);

    // From here every allocation fails, and the counter must not grow for the refused 64 bytes or
    // for the negative size.
    dspAllocatorIf::setCustomAllocator(&failingMalloc);
    EXPECT_EQ(dspAllocator::malloc(64, dspAlloc::kAlign16), nullptr);
    EXPECT_EQ(dspAllocator::getNumOfBytesAllocated(), before + 1000);
    EXPECT_EQ(dspAllocator::malloc(-1, dspAlloc::kAlign4), nullptr);
}

TEST_F(DspAllocatorTest, ReplacementFunctionsReceiveEveryCall)
{
    g_customCalls = 0;
    dspAllocatorIf::setCustomAllocator(&countingMalloc);
    dspAllocatorIf::setCustomDeallocator(&countingFree);
    dspVecLibDispatcher(-1);
    float* p = dspfMalloc(10);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(g_lastAlignment, 16);
    dspfFree(p);
    // dspfFree takes the pointer by reference and nulls it. That is why the second free below
    // reaches no custom function and the count stays at 2.
    EXPECT_EQ(p, nullptr);
    EXPECT_EQ(g_customCalls, 2);
    dspfFree(p); // null: nothing happens
    EXPECT_EQ(g_customCalls, 2);
}

TEST_F(DspAllocatorTest, FloatBuffersAreSixteenByteAligned)
{
    dspVecLibDispatcher(-1);
    // Odd counts such as 3 and 17 check that the alignment does not depend on the size being a
    // multiple of four floats.
    for (int n : {1, 3, 17, 1000, 4097}) {
        float* p = dspfMalloc(n);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p) % 16, 0u) << n;
        dspfFree(p);
    }
    EXPECT_EQ(dspfMalloc(-4), nullptr);
    EXPECT_EQ(dspfMalloc(1 << 30), nullptr); // more bytes than an int can count
}

} // namespace
