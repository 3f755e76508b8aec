// Jump-ramp decks: "base_color" with an optional tiling "detail_tex" (use_tex), laid by the deck's
// own texture coordinates (metres across and along). "style" picks the pattern: 0 steel stunt
// panels, 1 planks, 2 paving, 3 rock, 4 hull plates, 5 sand or basalt, 6 grated steel, 7 loading
// plates. Natural decks ("terrain") darken towards their toes; "half_length" is half the ramp.
uniform int style;
uniform vec4 base_color;
uniform sampler2D detail_tex;
uniform bool use_tex;
uniform bool terrain;
uniform float half_length;

#ifdef FRAGMENT_STAGE
void fragment() {
    vec2 m = UV;
    vec3 col = base_color.rgb;
    if (use_tex) {
        vec3 t = texture(detail_tex, m * 0.25).rgb;
        col *= mix(vec3(1.0), t * 2.0, 0.6);
    }
    float rough = 0.75;
    float metal = 0.0;
    if (style == 0 || style == 6 || style == 7) {
        // Panel seams every 1.2 m along and 2.5 m across.
        float sz = abs(fract(m.y / 1.2) - 0.5), sx = abs(fract(m.x / 2.5) - 0.5);
        float seam = step(0.47, max(sz, sx));
        col *= 1.0 - 0.35 * seam;
        if (style == 6) col *= 0.85 + 0.15 * step(0.5, fract(m.x * 4.0 + m.y * 4.0));
        rough = 0.45;
        metal = 0.45;
    } else if (style == 1) {
        float gap = step(0.46, abs(fract(m.y / 0.3) - 0.5));
        col *= (1.0 - 0.4 * gap) * (0.92 + 0.08 * sin(m.x * 3.1 + floor(m.y / 0.3) * 7.0));
    } else if (style == 2) {
        vec2 c = fract(m / vec2(0.6, 0.4) + vec2(0.5 * floor(m.y / 0.4), 0.0));
        col *= 1.0 - 0.3 * step(0.44, max(abs(c.x - 0.5), abs(c.y - 0.5)));
    } else if (style == 4) {
        col *= 1.0 - 0.25 * step(0.48, abs(fract(m.y / 2.0) - 0.5));
        rough = 0.4;
        metal = 0.3;
    }
    if (terrain) {
        float toe = clamp(abs(m.y) / max(half_length, 0.01), 0.0, 1.0);
        col *= mix(1.0, 0.8, toe * toe);
        rough = 0.95;
    }
    ALBEDO = col;
    ROUGHNESS = rough;
    METALLIC = metal;
}
#endif
