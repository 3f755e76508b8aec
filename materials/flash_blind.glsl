// The white glare of a speed-camera flash over one player's view. "progress" runs 0 -> 1 over
// the blinding: at first the whole view is white; the edges clear first while the middle stays
// burnt in a little longer, cooling to a warm after-glow before it is gone.
render_mode canvas_item;
uniform float progress;

#ifdef FRAGMENT_STAGE
void fragment() {
    float p = clamp(progress, 0.0, 1.0);
    // 1 in the middle of the view, 0 towards its corners (a little wider than high).
    vec2 d = (UV - 0.5) * vec2(2.0, 2.3);
    float middle = 1.0 - smoothstep(0.0, 1.35, length(d));
    float fade = clamp((1.0 - p) * (1.0 + 1.6 * middle), 0.0, 1.0);
    float glow = fade * fade;
    vec3 tone = vec3(1.0, 1.0 - 0.08 * p * middle, 1.0 - 0.25 * p * middle);
    COLOR = vec4(tone * COLOR.rgb, glow * COLOR.a);
}
#endif
