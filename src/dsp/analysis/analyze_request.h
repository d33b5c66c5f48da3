#pragma once
// One request of the track analysis queue, and where it enters the queue.
// A request is known by its path alone: two requests for one file are the
// same request whatever their priority, channel or flags (in a QSet too).
#include <QtCore/QHashFunctions>
#include <QtCore/QString>

#include <cstddef>

namespace dj {

// Where a request enters the analysis queue. Deck loads and the library's
// analyse jobs are urgent (front of the queue); other requests, such as the
// tracks a folder import finds, wait their turn (back of the queue). Any
// value other than ANALYZE_urgent is taken as a request for the back.
enum enAnalyzePriority : int {
    ANALYZE_background = 0,
    ANALYZE_urgent = 3,
};

struct stAnalyzeTracksPriority {
    QString path;  // absolute path of the track: the identity of the request
    enAnalyzePriority priority = ANALYZE_background;
    int channel = 0;       // deck (1 or 2) that asked; 0 for the library's own requests
    bool force = false;    // copied into the force flag of every result of the track
    float bpmHint = 0.0f;  // tempo the library holds for the track; above 0 seeds the beat tracker

    friend bool operator==(const stAnalyzeTracksPriority& a, const stAnalyzeTracksPriority& b)
    {
        return a.path == b.path;
    }
};

inline std::size_t qHash(const stAnalyzeTracksPriority& request, std::size_t seed = 0) noexcept
{
    return qHash(request.path, seed);
}

} // namespace dj
