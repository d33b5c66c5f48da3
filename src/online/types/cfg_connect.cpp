/*
 * Calls qRegisterMetaType under the name "cfg_connect"; run it before the first queued delivery.
 */
#include "online/types/cfg_connect.h"

namespace dj {

void registerConnectMetaType()
{
    qRegisterMetaType<cfg_connect>("cfg_connect");
}

} // namespace dj
