/*
 * Keeps a byte FIFO in one array of the constructed capacity, with read and write offsets and a
 * free count. The free count, not the offsets, tells a full buffer from an empty one. putBlock and
 * getBlock copy in up to two pieces around the wrap point.
 */
#include "dsp/base/std_mem_buffer.h"

#include <cstring>

CStdMemBuffer::CStdMemBuffer(int capacity)
    : m_pData(new unsigned char[capacity > 0 ? capacity : 0]),
      m_iFree(capacity > 0 ? capacity : 0),
      m_iCapacity(capacity > 0 ? capacity : 0)
{
}

CStdMemBuffer::~CStdMemBuffer()
{
    clear();
    delete[] m_pData;
}

void CStdMemBuffer::clear()
{
    m_iRead = 0;
    m_iWrite = 0;
    m_iFree = m_iCapacity;
}

int CStdMemBuffer::putBlock(const void* src, int n)
{
    if (n <= 0) {
        return 0;
    }
    const auto* bytes = static_cast<const unsigned char*>(src);
    // A block larger than the capacity empties the buffer and keeps only its tail. With capacity 0
    // it returns before any modulo by zero.
    if (n > m_iCapacity) {
        m_iRead = m_iWrite;
        m_iFree = m_iCapacity;
        bytes += n - m_iCapacity;
        n = m_iCapacity;
        if (n == 0) {
            return 1;
        }
    } else if (n > m_iFree) {
        m_iRead = (m_iRead + (n - m_iFree)) % m_iCapacity;
        m_iFree = n;
    }
    const int first = n < m_iCapacity - m_iWrite ? n : m_iCapacity - m_iWrite;
    std::memcpy(m_pData + m_iWrite, bytes, static_cast<size_t>(first));
    if (n > first) {
        std::memcpy(m_pData, bytes + first, static_cast<size_t>(n - first));
    }
    m_iFree -= n;
    m_iWrite = (m_iWrite + n) % m_iCapacity;
    return 1;
}

int CStdMemBuffer::getBlock(void* dst, int n)
{
    // With capacity 0 the used count is 0, so every n > 0 returns here and the modulo below is
    // never reached.
    if (n <= 0 || n > getUsed()) {
        return 0;
    }
    if (dst) {
        auto* bytes = static_cast<unsigned char*>(dst);
        const int first = n < m_iCapacity - m_iRead ? n : m_iCapacity - m_iRead;
        std::memcpy(bytes, m_pData + m_iRead, static_cast<size_t>(first));
        if (n > first) {
            std::memcpy(bytes + first, m_pData, static_cast<size_t>(n - first));
        }
    }
    m_iFree += n;
    m_iRead = (m_iRead + n) % m_iCapacity;
    return 1;
}
