#pragma once
// Fixed-capacity byte FIFO between a producer and a consumer of different
// block sizes. A write that does not fit drops the oldest bytes, so the
// producer never blocks. No lock: one thread at a time, or the owner guards it.

class CStdMemBuffer {
public:
    explicit CStdMemBuffer(int capacity);
    ~CStdMemBuffer();
    CStdMemBuffer(const CStdMemBuffer&) = delete;
    CStdMemBuffer& operator=(const CStdMemBuffer&) = delete;

    // Empties the buffer; the memory is kept.
    void clear();
    int getFree() const { return m_iFree; }
    int getUsed() const { return m_iCapacity - m_iFree; }
    int getCapacity() const { return m_iCapacity; }

    // Writes n bytes; returns 1, or 0 when n <= 0. When n exceeds the free
    // space the oldest bytes are dropped; of more than the capacity only the
    // last capacity bytes are kept.
    int putBlock(const void* src, int n);
    // Takes n bytes: 1 when n bytes were stored, else 0 and nothing consumed
    // (also for n <= 0). A null dst skips n bytes.
    int getBlock(void* dst, int n);

private:
    unsigned char* m_pData;
    int m_iRead = 0;
    int m_iWrite = 0;
    int m_iFree;
    int m_iCapacity;
};
