#pragma once
// A row of a filter's range table: how the effect scale 0 .. 1000 maps onto
// one filter parameter (0 to `min`, 500 to the centre `value`, 1000 to
// `max`; `min` may exceed `max`).

namespace dj::audio {

struct FxFilterMinMaxRow {
    int index;   // the parameter's 0-based number
    float min;
    float value; // the centre
    float max;
    bool isInt;  // the parameter takes whole numbers
    bool isBpm;  // the parameter is an index into the filter's tempo list
};

} // namespace dj::audio
