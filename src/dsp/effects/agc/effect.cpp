/*
 * Supplies the base effect's empty information-box hook.
 */
#include "dsp/effects/agc/effect.h"

void CEffect::edit() {}
