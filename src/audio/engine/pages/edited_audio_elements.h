#pragma once
// The audio page's working copy of the routes: each route is an object of its
// own that the ordered list holds, so a route row stays bound to its route
// however many routes are added and whichever are removed.
#include "audio/engine/io/audio_element.h"

#include <memory>
#include <vector>

namespace dj::audio {

using EditedAudioElements = std::vector<std::unique_ptr<AudioElement>>;

// The position of `route` (by identity) in `list`, or -1.
int indexOfAudioElement(const EditedAudioElements& list, const AudioElement* route);
// The routes as values, in order.
AudioElementList audioElementValues(const EditedAudioElements& list);
// One object per route of `values`, in order.
EditedAudioElements toEditedAudioElements(const AudioElementList& values);

}  // namespace dj::audio
