// Surf on the volcano island's black shore: UV.x is 0 at the shore and 1 out at sea, UV.y the
// distance along the coast in metres. Bands of foam roll in and thin out seaward.
render_mode blend_mix, depth_draw_never;

#ifdef FRAGMENT_STAGE
void fragment() {
    float out_to_sea = UV.x;
    float along = UV.y;
    float wave = fract(out_to_sea * 2.2 + TIME * 0.22 + 0.15 * sin(along * 0.11));
    float band = smoothstep(0.0, 0.08, wave) * smoothstep(0.35, 0.1, wave);
    float lace = value_noise(vec2(along * 0.6, out_to_sea * 9.0 - TIME * 0.5));
    float foam = max(band * (0.45 + 0.55 * lace), smoothstep(0.25, 0.0, out_to_sea) * (0.6 + 0.4 * lace));
    ALBEDO = mix(vec3(0.1, 0.22, 0.26), vec3(0.92, 0.96, 0.97), foam);
    ALPHA = clamp(foam * (1.0 - smoothstep(0.55, 1.0, out_to_sea)) + 0.1 * (1.0 - out_to_sea), 0.0, 0.9);
    ROUGHNESS = 0.3;
}
#endif
