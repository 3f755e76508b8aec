// The expanding shell of the electromagnetic pulse: a blue rim glow strongest where the shell is
// seen edge-on, with running bands; "strength" fades it from 1 to 0.
render_mode blend_add, unshaded, cull_disabled, depth_draw_never;
uniform float strength;

#ifdef FRAGMENT_STAGE
void fragment() {
    vec3 n = normalize(NORMAL);
    float rim = pow(1.0 - abs(dot(n, VIEW_DIR)), 2.0);
    float bands = 0.75 + 0.25 * sin(LOCAL_POSITION.y * 18.0 - TIME * 14.0);
    float s = clamp(strength, 0.0, 1.0);
    ALBEDO = vec3(0.35, 0.7, 1.0) * (0.25 + rim * 1.6) * bands;
    ALPHA = s * (0.2 + rim * 0.8);
}
#endif
