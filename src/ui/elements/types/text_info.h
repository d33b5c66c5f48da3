#pragma once
// The text line record lives in the Qt Gui target text_line_types, which the
// skin model shares without the widgets of this target.
#include "ui/elements/types/text_line/text_info.h"
