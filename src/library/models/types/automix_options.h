#pragma once
// The automix options the library sends to the engine with `automix_config`:
// the mode (always 0; the engine keeps it and uses nothing of it) and the
// fade duration in seconds, which the engine uses as the crossfade time and
// the decks' lead time before a track's end.
#include <QtCore/QMetaType>

namespace dj {

struct AutomixOptions {
    int automixMode = 0;
    int fadeDuration = 4;  // seconds

    bool operator==(const AutomixOptions&) const = default;
};

} // namespace dj

Q_DECLARE_METATYPE(dj::AutomixOptions)
