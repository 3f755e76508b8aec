// A window of the kept depth of still shadow casters, written into the frame's shadow map.
// Drawn as one triangle so the raster threads copy it instead of the thread that draws.
#ifdef VERTEX_STAGE
void main() { full_screen_corner(0.0); }
#endif

#ifdef FRAGMENT_STAGE
uniform sampler2D u_depth;
uniform ivec2 u_from;

void main() { gl_FragDepth = texelFetch(u_depth, ivec2(gl_FragCoord.xy) + u_from, 0).r; }
#endif
