/*
 * Defines the one instance of the four shared condition slots.
 */
#include "controllers/types/console_conditions.h"

namespace dj {

console_conditions Console_conditions;

}  // namespace dj
