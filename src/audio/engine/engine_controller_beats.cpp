// Beat distance between two decks and the loop-length rule.
#include "audio/engine/engine_controller.h"

#include "audio/deck/deck_stream.h"

#include <QtCore/QDebug>

#include <algorithm>
#include <cmath>

namespace dj::audio {

// The candidates pair the next and previous beats of the two decks, each
// measured from its own position on its own time line (divided by its
// stretch ratio) and scaled back to the source track. The smallest in
// magnitude wins; on a tie the earlier candidate.
double BassControl::getDistanceBetweenBeats(BassStream* src, BassStream* dst, double p1, double p2)
{
    const double r1 = src->scratcher().getStrechRatio();
    const double r2 = dst->scratcher().getStrechRatio();
    const double pS = (src->getPreviousBeat(p1) - p1) / r1;
    const double nS = (src->getNextBeat(p1) - p1) / r1;
    const double pD = (dst->getPreviousBeat(p2) - p2) / r2;
    const double nD = (dst->getNextBeat(p2) - p2) / r2;
    const double candidates[] = {(nD - nS) * r1, (pD - pS) * r1, (nD - pS) * r1, (pD - nS) * r1};
    double best = candidates[0];
    for (double c : candidates) {
        if (std::fabs(c) < std::fabs(best))
            best = c;
    }
    return best;
}

double BassControl::getDistanceBetweenBeats(BassStream* src, BassStream* dst)
{
    return getDistanceBetweenBeats(src, dst, src->getOriginalSecPosition(), dst->getOriginalSecPosition());
}

double BassControl::getNewLoopValue(control_value value, AudioProperty* p, double x)
{
    double result = 0.0;
    switch (value.kind) {
    case VALUE_reset:
        result = p->default_value;
        break;
    case VALUE_auto:
        result = x == -1.0 ? p->value : x;
        break;
    case VALUE_cut:
        result = p->min;
        break;
    case VALUE_boost:
        result = p->max;
        break;
    case VALUE_increment:
        result = std::min(p->max, 2.0 * p->value);
        break;
    case VALUE_decrement:
        result = std::max(p->min, 0.5 * p->value);
        break;
    case VALUE_set:
        result = double(float(value.value));
        break;
    default:
        qDebug().noquote() << QStringLiteral("Unknown value type received %1").arg(value.kind);
        break;
    }
    if (value.temporary) {
        if (value.pressed) {
            if (p->saved_value == -1.0)
                p->saved_value = p->value;
        } else if (p->saved_value != -1.0) {
            result = p->saved_value;
            p->saved_value = -1.0;
        }
    }
    return result;
}

} // namespace dj::audio
