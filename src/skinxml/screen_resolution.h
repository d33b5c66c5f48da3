#pragma once
// The screen size a skin file is made for, read from its name
// ("ORVANE_mac_1280X800.xml" is 1280 by 800 pixels).
#include <QtCore/QtGlobal>

namespace dj::model {

struct screen_resolution {
    qint32 width = 0;
    qint32 height = 0;
};

}  // namespace dj::model
