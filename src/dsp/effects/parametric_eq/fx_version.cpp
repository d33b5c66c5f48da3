/*
 * Answers version queries from constants: each part of the version number through a switch, and
 * the build date as fixed text.
 */
#include "dsp/effects/parametric_eq/fx_version.h"

int fxGetVersion(fxVersion_t part)
{
    switch (part) {
    case kFxVersionMajor:
        return 1;
    case kFxVersionMinor:
        return 0;
    case kFxVersionRevision:
        return 17;
    case kFxVersionBuild:
        return 114;
    }
    return 1;
}

const char* fxGetBuildDate() { return "Jan 25 2014"; }
