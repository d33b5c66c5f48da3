#pragma once
// The strength of a controller pad or key press, attached by a note binding
// to the command's value (its `extra`).
#include <QtCore/QMetaType>

namespace dj {

struct velocity_data {
    bool flag = false;  // the velocity is meaningful
    int velocity = 0;   // on the UI scale, 0..32766

    bool operator==(const velocity_data&) const = default;
};

} // namespace dj

Q_DECLARE_METATYPE(dj::velocity_data)
