#pragma once
// A value shared between threads: every read copies it out under one short
// lock, and every write publishes a new value. A published value is never
// changed in place, so copies that readers hold (which share their data
// through Qt's implicit sharing) stay untouched. See app_settings.h for how
// to use it.
#include <mutex>
#include <utility>

namespace dj {

template <typename T>
class Guarded {
public:
    Guarded() = default;
    explicit Guarded(T value) : m_value(std::move(value)) {}
    Guarded(const Guarded&) = delete;
    Guarded& operator=(const Guarded&) = delete;

    // A copy of the current value. Qt containers copy by reference count.
    T get() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_value;
    }

    // Replaces the value; the previous one is destroyed after the lock is
    // released.
    void set(T value)
    {
        std::lock_guard<std::mutex> writing(m_writeMutex);
        publish(value);
    }

    // Changes a copy of the value with `change(T&)` and publishes it. Writers
    // are serialised, so no change is lost; readers are never blocked by
    // `change`, which must not touch this object.
    template <typename F>
    void update(F&& change)
    {
        std::lock_guard<std::mutex> writing(m_writeMutex);
        T value = get();
        std::forward<F>(change)(value);
        publish(value);
    }

    // Runs `reader(const T&)` under the lock and returns its result; for a
    // lookup in a large value without copying it.
    template <typename F>
    auto read(F&& reader) const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return std::forward<F>(reader)(std::as_const(m_value));
    }

private:
    // Swaps `value` in; the caller's variable then holds the old value, which
    // it destroys outside the lock.
    void publish(T& value)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        std::swap(m_value, value);
    }

    std::mutex m_writeMutex;     // one writer at a time
    mutable std::mutex m_mutex;  // held only to copy or swap the value
    T m_value{};
};

} // namespace dj
