// The arch's light ribbons: rainbow colours flowing along (UV.x) with the ribbon's "phase", fading
// to its edges across (UV.y); drawn additively from both sides.
render_mode blend_add, unshaded, cull_disabled, depth_draw_never;
uniform float phase;

#ifdef FRAGMENT_STAGE
void fragment() {
    float h = fract(UV.x * 1.5 - TIME * 0.12 + phase * 0.3);
    vec3 c = clamp(abs(fract(h + vec3(0.0, 2.0 / 3.0, 1.0 / 3.0)) * 6.0 - 3.0) - 1.0, 0.0, 1.0);
    float across = 1.0 - abs(UV.y - 0.5) * 2.0;
    float core = smoothstep(0.0, 0.7, across);
    ALBEDO = (mix(c, vec3(1.0), 0.25 * core * core)) * core * 1.3;
    ALPHA = 1.0;
}
#endif
