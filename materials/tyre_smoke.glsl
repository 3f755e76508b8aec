// A puff of tyre smoke: a soft ball, thickest where it is seen through its middle and fading to
// nothing towards its outline, so the few-sided ball never shows an edge and the road shows
// through. Colour and opacity come from the particle: the emitter's colour times the fade over
// its life.
render_mode blend_mix, unshaded, depth_draw_never;

uniform float radius;  // of the puff mesh, before the particle's scale

#ifdef VERTEX_STAGE
out vec3 v_centre;
out float v_radius;

void vertex() {
    v_centre = MODEL_MATRIX[3].xyz;
    v_radius = radius * length(MODEL_MATRIX[0].xyz);
}
#endif

#ifdef FRAGMENT_STAGE
in vec3 v_centre;
in float v_radius;

void fragment() {
    // How far the line of sight through this point passes from the puff's centre, in radii: 0 in
    // the middle, 1 on the outline of a perfect ball (the mesh's flat sides stay inside it).
    float off = length(cross(WORLD_POSITION - v_centre, VIEW_DIR)) / max(v_radius, 1e-4);
    float body = 1.0 - smoothstep(0.15, 0.9, off);
    // A little cloudy unevenness, fixed to the puff so it drifts with it.
    float cloud = 0.75 + 0.25 * value_noise(LOCAL_POSITION.xy * 3.1 + LOCAL_POSITION.z * 1.7);
    ALBEDO = COLOR.rgb;
    ALPHA = COLOR.a * body * cloud;
}
#endif
