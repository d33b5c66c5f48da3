/*
 * Turns a binding's number into a position in an effect bank's effect list, taken from the order
 * list or the current effect, with nothing for anything out of range.
 */
#include "controllers/output_payloads.h"

#include <cmath>

namespace dj::midi {

std::optional<qsizetype> chosenEffect(double n, const AUDIOEffects& bank)
{
    const double entry = std::trunc(n);
    // A NaN also fails this test, so it gives nothing as well.
    if (!(entry >= 0.0))
        return std::nullopt;
    qsizetype position = bank.current;
    if (entry > 0.0) {
        if (entry > double(bank.order.size()))
            return std::nullopt;
        position = bank.order.at(qsizetype(entry) - 1);
    }
    if (position < 0 || position >= bank.effects.size())
        return std::nullopt;
    return position;
}

}  // namespace dj::midi
