#pragma once
// The shared steps of the detector's factories: an object made with new (null
// when memory could not be had) is initialised and handed out, or deleted.
#include "dsp/base/dsp_destroy.h"
#include "dsp/base/dsp_result.h"

namespace dspKeyScan {

// out = object when object->Init() returns 0; otherwise the object is
// deleted, out stays null and Init's code (1000001 for a null object) returns.
template <typename Base, typename T>
int AdoptInitialised(Base*& out, T* object)
{
    out = nullptr;
    if (!object) {
        return kDspErrMemory;
    }
    const int result = object->Init();
    if (result != kDspOk) {
        delete object;
        return result;
    }
    out = object;
    return kDspOk;
}

} // namespace dspKeyScan
