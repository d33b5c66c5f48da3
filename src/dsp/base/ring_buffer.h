#pragma once
// Power-of-two circular sample store of the signal-processing engines, used
// as CRingBuffer<float> and CRingBuffer<double>. A plain record whose fields
// owners may also read and write directly; indices always lie in
// 0 .. capacity - 1 and wrap with the mask. No locking: one owner, one thread.
//
// Queue use: Put / Get blocks; fill = write - read (mod capacity), so a full
// buffer reads as empty and a queue holds at most capacity - 1 elements.
// Delay-line use: Push one element per sample; the write index moves
// downwards, the newest element sits at (write + 1) & mask.

template <typename T>
struct CRingBuffer {
    int m_iReadIdx;   // next element to take (queue use)
    int m_iWriteIdx;  // next element to fill / free slot below the newest (delay use)
    int m_iPrevIdx;   // where the last put/get started, or the write index before the last push
    int m_iCapacity;  // power of two
    int m_iMask;      // capacity - 1
    T* m_pData;       // capacity elements

    // out set to null first. Capacity: length rounded up to a power of two
    // (1 .. 2^30), indices and elements 0. Returns 0, 1000001 when memory could
    // not be had (nothing left allocated), 5000003 for a length of 0 or above 2^30.
    static int CreateInstance(CRingBuffer*& out, unsigned int length);
    // Frees the array, then the record; p becomes null. 5000003 for null, else 0.
    static int DestroyInstance(CRingBuffer*& p);
    // The capacity CreateInstance gives for length.
    static int CapacityFor(unsigned int length);

    // Zeroes the elements and the three indices.
    void Reset();

    // ---- queue use
    int GetFill() const
    {
        const int fill = m_iWriteIdx - m_iReadIdx;
        return fill < 0 ? fill + m_iCapacity : fill;
    }
    // Appends n elements (n <= capacity; of a longer block only the last
    // capacity elements are kept, the indices move by n as for any put).
    void Put(const T* src, int n);
    // Takes n elements when the fill holds them (returns false and changes
    // nothing otherwise). A null dst discards them.
    bool Get(T* dst, int n);

    // ---- delay-line use
    void Push(T v)
    {
        m_pData[m_iWriteIdx] = v;
        m_iPrevIdx = m_iWriteIdx;
        m_iWriteIdx = (m_iWriteIdx + m_iCapacity - 1) & m_iMask;
    }
    // Integer delay after the push of the current sample: 0 is the sample just pushed.
    T Tap(int delay) const { return m_pData[(m_iWriteIdx + 1 + delay) & m_iMask]; }
    // Integer delay before the push of the current sample (delay >= 1).
    T TapBeforePush(int delay) const { return m_pData[(m_iWriteIdx + delay) & m_iMask]; }
    // Fractional delay before the push: linear interpolation between the
    // elements at trunc(delay) and trunc(delay) + 1 (delay >= 0).
    T ReadFrac(T delay) const
    {
        const int k = static_cast<int>(delay);
        const T f = delay - static_cast<T>(k);
        return (T(1) - f) * m_pData[(m_iWriteIdx + k) & m_iMask]
             + f * m_pData[(m_iWriteIdx + k + 1) & m_iMask];
    }
};

extern template struct CRingBuffer<float>;
extern template struct CRingBuffer<double>;
