// Rectangles of the kept depth of still shadow casters, written into the frame's shadow map.
// Drawn, so that the raster threads copy them instead of the thread that draws.
#ifdef VERTEX_STAGE
// x0, y0, x1, y1 in texels of the target; six corners each.
uniform vec4 u_rects[64];
uniform vec2 u_target;

void main() {
    vec4 r = u_rects[gl_VertexID / 6];
    int k = gl_VertexID % 6;
    vec2 p = vec2(k == 1 || k == 2 || k == 4 ? r.z : r.x, k == 2 || k == 4 || k == 5 ? r.w : r.y);
    gl_Position = vec4(p / u_target * 2.0 - 1.0, 0.0, 1.0);
}
#endif

#ifdef FRAGMENT_STAGE
uniform sampler2D u_depth;
uniform ivec2 u_from;

void main() { gl_FragDepth = texelFetch(u_depth, ivec2(gl_FragCoord.xy) + u_from, 0).r; }
#endif
