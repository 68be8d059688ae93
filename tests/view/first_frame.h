// SPDX-License-Identifier: MIT
// The starting cube's edges as the first frame should show them, in logical
// pixels: the front square, the back square and the four edges joining them.
#pragma once

#include "scene/projection.h"

namespace velmora_test {

struct Segment {
    ScreenPoint a;
    ScreenPoint b;
};

inline constexpr Segment kFirstFrameEdges[] = {
    {{166, 66}, {433, 66}},   {{433, 66}, {433, 333}},  {{433, 333}, {166, 333}},
    {{166, 333}, {166, 66}},  {{225, 125}, {375, 125}}, {{375, 125}, {375, 275}},
    {{375, 275}, {225, 275}}, {{225, 275}, {225, 125}}, {{166, 66}, {225, 125}},
    {{433, 66}, {375, 125}},  {{433, 333}, {375, 275}}, {{166, 333}, {225, 275}},
};

} // namespace velmora_test
