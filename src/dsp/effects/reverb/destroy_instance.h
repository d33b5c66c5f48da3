#pragma once
// The common end of a block's DestroyInstance: 5000003 for null, else the
// object is deleted and the pointer nulled.
#include "dsp/base/dsp_result.h"

namespace fxreverb {

template <typename T>
int destroyInstance(T*& p)
{
    if (!p) {
        return kDspErrInvalidArgument;
    }
    delete p;
    p = nullptr;
    return kDspOk;
}

} // namespace fxreverb
