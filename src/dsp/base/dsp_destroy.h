#pragma once
// The common end of an engine's DestroyInstance: kDspErrInvalidArgument for
// null, else the object is deleted, the pointer nulled and kDspOk returned.
#include "dsp/base/dsp_result.h"

template <typename T>
int dspDestroyObject(T*& p)
{
    if (!p) {
        return kDspErrInvalidArgument;
    }
    delete p;
    p = nullptr;
    return kDspOk;
}
