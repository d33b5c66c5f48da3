/*
 * Converts between the page's list of separately owned routes and plain value lists, and finds a
 * route's position by its address.
 */
#include "audio/engine/pages/edited_audio_elements.h"

#include <algorithm>

namespace dj::audio {

int indexOfAudioElement(const EditedAudioElements& list, const AudioElement* route)
{
    // Compares addresses, so a route with equal values but another address is not found.
    const auto found = std::find_if(list.begin(), list.end(), [route](const auto& e) { return e.get() == route; });
    return found == list.end() ? -1 : int(found - list.begin());
}

AudioElementList audioElementValues(const EditedAudioElements& list)
{
    AudioElementList values;
    values.reserve(list.size());
    for (const auto& e : list)
        values.push_back(*e);
    return values;
}

EditedAudioElements toEditedAudioElements(const AudioElementList& values)
{
    EditedAudioElements list;
    list.reserve(values.size());
    for (const AudioElement& e : values)
        list.push_back(std::make_unique<AudioElement>(e));
    return list;
}

}  // namespace dj::audio
