#include "platform/sound/push_queue.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

namespace snd::detail {

PushQueue::~PushQueue()
{
    freeChain(head_);
    freeChain(used_);
}

void PushQueue::freeChain(Chunk* c)
{
    while (c) {
        Chunk* next = c->next;
        c->~Chunk();
        std::free(c);
        c = next;
    }
}

bool PushQueue::append(const void* data, std::uint32_t bytes, std::uint64_t& queuedAfter)
{
    Chunk* chunk = nullptr;
    if (bytes > 0) {
        void* raw = std::malloc(sizeof(Chunk) + bytes);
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
    std::uint64_t avail = std::min<std::uint64_t>(queued_, bytes);
    avail -= avail % unit;
    auto* dst = static_cast<unsigned char*>(out);
    std::uint32_t done = 0;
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
            c->next = used_;
            used_ = c;
        }
    }
    queued_ -= done;
    return done;
}

void PushQueue::clear()
{
    Chunk* all = nullptr;
    Chunk* used = nullptr;
    {
        std::lock_guard lock(mutex_);
        all = head_;
        used = used_;
        head_ = tail_ = used_ = nullptr;
        queued_ = 0;
    }
    freeChain(all);
    freeChain(used);
}

std::uint64_t PushQueue::queued() const
{
    std::lock_guard lock(mutex_);
    return queued_;
}

}  // namespace snd::detail
