#pragma once
// The common end of a block's DestroyInstance: kDspErrInvalidArgument for
// null, else the object is deleted, the pointer nulled and kDspOk returned.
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
