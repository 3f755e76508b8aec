// The glowing ring on the showroom floor under a vehicle select preview: a thin bright circle at
// 0.86 of the square's half size with a soft halo whose strength follows "pulse".
render_mode blend_add, unshaded, cull_disabled, depth_draw_never;

uniform vec4 ring_color;
uniform float pulse;

#ifdef FRAGMENT_STAGE
void fragment() {
    float d = length(UV - vec2(0.5)) * 2.0;
    float edge = abs(d - 0.86);
    float ring = 0.9 * (1.0 - smoothstep(0.0, 0.035, edge));
    float glow = 0.35 * pulse * (1.0 - smoothstep(0.0, 0.16, edge));
    ALBEDO = ring_color.rgb;
    ALPHA = clamp(ring + glow, 0.0, 1.0);
}
#endif
