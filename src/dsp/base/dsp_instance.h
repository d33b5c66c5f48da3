#pragma once
// The owner of an engine instance made by T::CreateInstance(T*& out, ...) and
// freed by T::DestroyInstance: a move-only pointer that destroys the instance
// with it.
//
//   DspInstance<CStretchIf> engine;
//   if (dspCreateInstance(engine, 128, 2, 44100.0f, CStretchIf::kProcModeStandard) != kDspOk) ...

#include <memory>
#include <utility>

template <class T>
struct DspInstanceDeleter {
    void operator()(T* p) const
    {
        T* doomed = p;  // DestroyInstance may take the pointer by reference
        T::DestroyInstance(doomed);
    }
};

template <class T>
using DspInstance = std::unique_ptr<T, DspInstanceDeleter<T>>;

// Calls T::CreateInstance and hands what it made (also after a failure that
// left an instance behind) to `out`; the engine's result code.
template <class T, class... Args>
int dspCreateInstance(DspInstance<T>& out, Args&&... args)
{
    T* raw = nullptr;
    const int result = T::CreateInstance(raw, std::forward<Args>(args)...);
    out.reset(raw);
    return result;
}
