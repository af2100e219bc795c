#pragma once
// A top view of a forest map for reviewing a layout by eye.
#include "content/content_types.hpp"
#include "content/map_data.hpp"

namespace mapgen {

// pixels_per_unit pixels for each world unit; north (+y) is up.
tw::content::Image render_preview(const tw::content::ForestMap& map, int pixels_per_unit);

}  // namespace mapgen
