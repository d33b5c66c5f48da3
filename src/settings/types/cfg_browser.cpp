/*
 * Merges a colour map into the browser's genre colours, which are kept as colour text rather than
 * QColor.
 */
#include "settings/types/cfg_browser.h"

namespace dj {

void cfg_browser::UpdateGenreColors(const QMap<QString, QColor>& colours, bool overwrite, bool clearFirst)
{
    if (clearFirst)
        genres.clear();
    for (auto it = colours.cbegin(); it != colours.cend(); ++it) {
        if (!overwrite && genres.contains(it.key()))
            continue;
        // QColor::name() gives "#rrggbb", so any alpha in the colour is dropped.
        genres.insert(it.key(), it.value().name());
    }
}

} // namespace dj
