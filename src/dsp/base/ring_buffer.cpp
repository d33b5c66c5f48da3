/*
 * Creates, resets and moves the power-of-two circular buffers declared in the header, for float
 * and double elements. CreateInstance rounds the length up with CapacityFor, allocates the record
 * and a zeroed element array separately, and builds the record in place; DestroyInstance releases
 * both. Put and Get copy a block in at most two pieces, split where the array wraps, and wrap
 * every index they move with the mask.
 */
#include "dsp/base/ring_buffer.h"

#include "dsp/base/dsp_allocator.h"
#include "dsp/base/dsp_result.h"

#include <cstdint>
#include <cstring>
#include <new>

namespace {
constexpr unsigned int kMaxRingLength = 1u << 30;
}

// Finds the bit length of length. A length equal to its top bit is already a power of two; any
// other is rounded up to the next one. So 5 has top bit 4 and gives 8, 8 gives 8, and 0 gives 0.
template <typename T>
int CRingBuffer<T>::CapacityFor(unsigned int length)
{
    int bits = 0;
    while ((length >> bits) != 0) {
        ++bits;
    }
    if (bits == 0) {
        return 0;
    }
    const unsigned int top = 1u << (bits - 1);
    return static_cast<int>(length % top == 0 ? length : top << 1);
}

template <typename T>
int CRingBuffer<T>::CreateInstance(CRingBuffer*& out, unsigned int length)
{
    out = nullptr;
    if (length == 0 || length > kMaxRingLength) {
        return kDspErrInvalidArgument;
    }
    void* record = dspAllocator::malloc(static_cast<int>(sizeof(CRingBuffer)), dspAlloc::kAlign4);
    if (!record) {
        return kDspErrMemory;
    }
    const int capacity = CapacityFor(length);
    // A byte count above INT32_MAX is treated as an allocation failure. A capacity of 2^30 needs
    // 2^32 bytes even for float, so it ends here.
    const int64_t bytes = static_cast<int64_t>(capacity) * static_cast<int64_t>(sizeof(T));
    // Zeroed by the allocator: a long delay line's pages become resident
    // only as far as it is written.
    void* data = bytes <= INT32_MAX ? dspAllocator::mallocZeroed(static_cast<int>(bytes), dspAlloc::kAlign4)
                                    : nullptr;
    if (!data) {
        dspAllocator::free(record);
        return kDspErrMemory;
    }
    auto* ring = new (record) CRingBuffer{0, 0, 0, capacity, capacity - 1, static_cast<T*>(data)};
    out = ring;
    return kDspOk;
}

template <typename T>
int CRingBuffer<T>::DestroyInstance(CRingBuffer*& p)
{
    if (!p) {
        return kDspErrInvalidArgument;
    }
    dspAllocator::free(p->m_pData);
    dspAllocator::free(p);
    p = nullptr;
    return kDspOk;
}

template <typename T>
void CRingBuffer<T>::Reset()
{
    std::memset(m_pData, 0, static_cast<size_t>(m_iCapacity) * sizeof(T));
    m_iReadIdx = 0;
    m_iWriteIdx = 0;
    m_iPrevIdx = 0;
}

template <typename T>
void CRingBuffer<T>::Put(const T* src, int n)
{
    if (n <= 0) {
        return;
    }
    // Of a block longer than the capacity only its last capacity elements
    // survive; they land where a complete write would have put them.
    const int skip = n > m_iCapacity ? n - m_iCapacity : 0;
    const int count = n - skip;
    const int start = static_cast<int>((static_cast<unsigned int>(m_iWriteIdx) + static_cast<unsigned int>(skip))
                                       & static_cast<unsigned int>(m_iMask));
    m_iPrevIdx = m_iWriteIdx;
    m_iWriteIdx = static_cast<int>((static_cast<unsigned int>(m_iWriteIdx) + static_cast<unsigned int>(n))
                                   & static_cast<unsigned int>(m_iMask));
    // Example: capacity 8, write index 6, n 11. Then skip is 3, count 8 and start 1, and the write
    // index becomes 1. src[3..10) fills slots 1..7 and src[10] lands in slot 0, just below the new
    // write index. Put leaves the read index alone.
    const int first = count < m_iCapacity - start ? count : m_iCapacity - start;
    std::memcpy(m_pData + start, src + skip, static_cast<size_t>(first) * sizeof(T));
    if (count > first) {
        std::memcpy(m_pData, src + skip + first, static_cast<size_t>(count - first) * sizeof(T));
    }
}

template <typename T>
bool CRingBuffer<T>::Get(T* dst, int n)
{
    if (n <= 0 || n > GetFill()) {
        return false;
    }
    // The indices move before the copy, which starts from the saved m_iPrevIdx. A full buffer
    // reads as empty, so n is at most capacity - 1.
    m_iPrevIdx = m_iReadIdx;
    m_iReadIdx = (m_iReadIdx + n) & m_iMask;
    if (dst) {
        const int start = m_iPrevIdx;
        const int first = n < m_iCapacity - start ? n : m_iCapacity - start;
        std::memcpy(dst, m_pData + start, static_cast<size_t>(first) * sizeof(T));
        if (n > first) {
            std::memcpy(dst + first, m_pData, static_cast<size_t>(n - first) * sizeof(T));
        }
    }
    return true;
}

// Explicit instantiations matching the extern declarations in the header.
template struct CRingBuffer<float>;
template struct CRingBuffer<double>;
