// The two-axis scroll view of the newer graphics generation (a position is the centre, a
// container clips): each axis engages on its own past 12 px and no other joins during the
// touch, each engaged axis coasts, moves carry the drag's direction, a scroll bar, locking.
// See map_scrollview.h.
#pragma once

#include "common/map_scrollview.h"

namespace common::map_scrollview_v2 {

// width and height default to the screen's content size.
inline map_scrollview::ViewPtr new_view(map_scrollview::Options options) {
  return map_scrollview::View::create(map_scrollview::Form::Second, std::move(options));
}

}  // namespace common::map_scrollview_v2
