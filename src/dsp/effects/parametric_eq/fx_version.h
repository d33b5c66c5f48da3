#pragma once
// The version query of the effects library.

enum fxVersion_t : int {
    kFxVersionMajor = 0,
    kFxVersionMinor = 1,
    kFxVersionRevision = 2,
    kFxVersionBuild = 3,
};

// 1, 0, 17 and 114 for major, minor, revision and build; 1 for anything else.
int fxGetVersion(fxVersion_t part);
// The library's build date text.
const char* fxGetBuildDate();
