/*
 * Keeps the queue as a singly linked list of heap chunks, each a header followed by its bytes.
 * head_ is for reading, tail_ for appending, and used_ holds chunks that were fully read or
 * cleared. take() and clear() only move chunks onto used_. append() detaches used_ under the lock
 * and frees it after releasing the lock, so the reader side never frees memory.
 */
#include "platform/sound/push_queue.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace snd::detail {

PushQueue::~PushQueue()
{
    freeChain(head_);
    freeChain(used_);
}

// Runs the destructor by hand and then releases the raw block, matching the placement new over the
// size-extended allocation in append.
void PushQueue::freeChain(Chunk* c)
{
    while (c) {
        Chunk* next = c->next;
        c->~Chunk();
        ::operator delete(c);
        c = next;
    }
}

bool PushQueue::append(const void* data, std::uint32_t bytes, std::uint64_t& queuedAfter)
{
    Chunk* chunk = nullptr;
    // A zero-byte append links nothing but still reports the count and frees the used chunks.
    if (bytes > 0) {
        // One allocation holds the header and the bytes, which data() finds just past the header.
        // nothrow turns failure into a false return.
        void* raw = ::operator new(sizeof(Chunk) + bytes, std::nothrow);
        if (!raw)
            return false;
        chunk = new (raw) Chunk{nullptr, bytes, 0};
        std::memcpy(chunk->data(), data, bytes);
    }
    Chunk* used = nullptr;
    {
        std::lock_guard lock(mutex_);
        if (chunk) {
            if (tail_)
                tail_->next = chunk;
            else
                head_ = chunk;
            tail_ = chunk;
            queued_ += bytes;
        }
        queuedAfter = queued_;
        used = used_;
        used_ = nullptr;
    }
    freeChain(used);
    return true;
}

std::uint32_t PushQueue::take(void* out, std::uint32_t bytes, std::uint32_t unit)
{
    std::lock_guard lock(mutex_);
    // Rounds down to whole units: with 10 bytes queued, 8 asked and a unit of 4, avail is 8; with
    // 7 queued, it is 4.
    std::uint64_t avail = std::min<std::uint64_t>(queued_, bytes);
    avail -= avail % unit;
    auto* dst = static_cast<unsigned char*>(out);
    std::uint32_t done = 0;
    // avail never exceeds queued_, so head_ is non-null on each pass. One take may span several
    // chunks.
    while (done < avail) {
        Chunk* c = head_;
        const std::uint32_t n = std::min<std::uint32_t>(c->size - c->read, std::uint32_t(avail - done));
        std::memcpy(dst + done, c->data() + c->read, n);
        c->read += n;
        done += n;
        if (c->read == c->size) {
            head_ = c->next;
            if (!head_)
                tail_ = nullptr;
            // A fully read chunk goes onto used_ instead of being freed here.
            c->next = used_;
            used_ = c;
        }
    }
    queued_ -= done;
    return done;
}

void PushQueue::clear()
{
    // Only relinks: a rewind may come from a callback on the mixing path, so
    // the chunks join the used ones that the next append frees.
    std::lock_guard lock(mutex_);
    if (head_) {
        // tail_ ends the queued chain, so the whole chain is put in front of used_ in one step.
        tail_->next = used_;
        used_ = head_;
    }
    head_ = tail_ = nullptr;
    queued_ = 0;
}

std::uint64_t PushQueue::queued() const
{
    std::lock_guard lock(mutex_);
    return queued_;
}

}  // namespace snd::detail
