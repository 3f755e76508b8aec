// The 2D overlay's plain drawing: pixel-space triangles with a texture and a vertex colour (sRGB,
// straight alpha), drawn straight into the finished frame. Controls with a program of their own
// use the same frame (canvas_item.glsl).
render_mode canvas_item;

#ifdef FRAGMENT_STAGE
void fragment() {}
#endif
