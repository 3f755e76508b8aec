// The chamber's shallow pool: clear green water to the left of "water_edge" (metres right of the
// centre line, UV.x is the lateral position), rings of rain drops around "rain_center" (world
// x, z) as strong as "rain_strength". Vertex alpha fades the pool at its ends and left rim.
render_mode blend_mix, depth_draw_never;
uniform vec2 rain_center;
uniform float water_edge;
uniform float rain_strength;

#ifdef FRAGMENT_STAGE
void fragment() {
    float inset = UV.y;
    float edge = mix(-2.0, water_edge, mix(0.66, 1.0, inset)) - 0.4;
    float wet = 1.0 - smoothstep(edge - 0.1, edge + 0.25, UV.x);
    vec2 p = WORLD_POSITION.xz;
    float ripple = 0.0;
    vec2 cell = floor(p * 1.6);
    for (int i = 0; i < 2; ++i) {
        vec2 c = cell + vec2(float(i), 0.0);
        float seed = value_noise(c * 1.37 + 0.5);
        float t = fract(TIME * 1.2 + seed);
        float d = length(p * 1.6 - c - vec2(0.5));
        ripple += smoothstep(0.06, 0.0, abs(d - t * 0.6)) * (1.0 - t);
    }
    float near = smoothstep(6.0, 1.0, length(p - rain_center));
    ripple *= rain_strength * (0.3 + 0.7 * near);
    vec3 col = mix(vec3(0.1, 0.27, 0.22), vec3(0.3, 0.5, 0.4), 0.3 + 0.2 * value_noise(p * 0.8 + TIME * 0.2));
    ALBEDO = col + vec3(0.5, 0.65, 0.6) * ripple;
    ALPHA = COLOR.a * wet * 0.78;
    ROUGHNESS = 0.06;
    METALLIC = 0.1;
}
#endif
