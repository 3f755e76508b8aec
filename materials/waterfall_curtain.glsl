// The thin waterfall across a cave exit: falling streaks of white water over a faint blue veil,
// denser at the top edge, thinning out toward the road; drawn from both sides.
render_mode blend_mix, unshaded, cull_disabled, depth_draw_never;

#ifdef FRAGMENT_STAGE
float curtain_hash(float x) { return fract(sin(x * 127.1) * 43758.5453); }

void fragment() {
    float x = UV.x * 90.0;
    float column = floor(x);
    float speed = 0.8 + curtain_hash(column) * 0.7;
    float fall = fract(UV.y * 2.5 - TIME * speed + curtain_hash(column + 7.0));
    float streak = smoothstep(0.5, 0.0, abs(fract(x) - 0.5)) * smoothstep(0.2, 0.9, fall);
    float veil = 0.12 + 0.1 * sin(UV.x * 40.0 + TIME * 2.0);
    float edge = smoothstep(0.0, 0.06, UV.x) * smoothstep(1.0, 0.94, UV.x);
    ALBEDO = mix(vec3(0.55, 0.8, 0.9), vec3(0.95, 0.98, 1.0), streak);
    ALPHA = clamp(veil + streak * 0.42, 0.0, 0.6) * edge;
}
#endif
