// A soft shaft of daylight on a vertical quad: brightest in its middle, fading to its sides and
// ends, with slow drifting motes.
render_mode blend_add, unshaded, cull_disabled, depth_draw_never;
uniform vec4 color;
uniform float strength;

#ifdef FRAGMENT_STAGE
void fragment() {
    float across = 1.0 - abs(UV.x * 2.0 - 1.0);
    float along = smoothstep(0.0, 0.25, UV.y) * smoothstep(1.0, 0.7, UV.y);
    float motes = 0.8 + 0.2 * value_noise(vec2(UV.x * 9.0, UV.y * 14.0 - TIME * 0.3));
    ALBEDO = color.rgb * across * across * along * motes * strength * 4.0;
}
#endif
