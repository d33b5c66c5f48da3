/*
 * Registers the error kind and the error record for queued signal delivery.
 */
#include "audio/engine/types/dj_error.h"

namespace dj {

void registerErrorMetaTypes()
{
    qRegisterMetaType<DJErrorEnum>("DJErrorEnum");
    qRegisterMetaType<UIDJError>("dj::UIDJError");
}

} // namespace dj
