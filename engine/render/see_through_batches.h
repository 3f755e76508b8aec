#pragma once
// See-through draws blend in the order they were sorted (back to front), so a copy may only be
// drawn out of that order where nothing it passes touches the same pixels. A copy of a surface and
// material whose place on screen is known, and clear of every draw between it and the last call
// of that surface and material, joins that call: a row of item boxes is then one call per part,
// not one per part and box, and every pixel still sees its layers in the sorted order.
#include "engine/render/render_frame.h"

namespace see_through {

// Fills `frame.transparent_batches` from the sorted `frame.transparent`, appending their copies to
// `frame.batched_instances`.
void batch(RenderFrame& frame);

// Where a draw item may land in the view: a rectangle on the plane one unit in front of the
// camera (x and y over the distance; the view's own x and y for a parallel projection). Empty
// intervals never occur; `everywhere` stands for a draw whose place is not known.
struct Footprint {
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool everywhere = true;
    bool overlaps(const Footprint& o) const {
        return everywhere || o.everywhere || (x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1);
    }
};
Footprint footprint(const RenderFrame& frame, const DrawItem& item);

}  // namespace see_through
