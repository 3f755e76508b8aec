// Hover craft force field under a pod: an additive oval of cyan light with slow ripples rolling
// outwards, brightest at its centre.
render_mode blend_add, unshaded, cull_disabled, depth_draw_never;

#ifdef FRAGMENT_STAGE
void fragment() {
    vec2 q = (UV - 0.5) * 2.0;
    float d = length(q);
    float body = 1.0 - smoothstep(0.55, 1.0, d);
    float ripple = 0.6 + 0.4 * sin(d * 14.0 - TIME * 5.0);
    ALBEDO = vec3(0.2, 0.8, 0.95) * body * ripple * 0.55;
}
#endif
