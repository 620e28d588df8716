// The two-axis scroll view of the older graphics generation (a position is the top-left
// corner): every enabled axis follows the finger once it has moved more than 2 px, coasting
// runs along the main axis, no scroll bar. See map_scrollview.h.
#pragma once

#include "common/map_scrollview.h"

namespace common::map_scrollview_v1 {

// width and height must be given.
inline map_scrollview::ViewPtr new_view(map_scrollview::Options options) {
  return map_scrollview::View::create(map_scrollview::Form::First, std::move(options));
}

}  // namespace common::map_scrollview_v1
