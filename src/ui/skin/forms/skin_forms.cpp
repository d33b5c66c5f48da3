// The skin's forms are compiled by uic into headers (ui_<form>.h in the
// library's generated include folder, reachable by everything that links
// skin_forms). Each form's header is included here once, so that uic runs for
// it with the library and its code is compiled with the library's settings.
#include "ui_resizable_skin.h"
