// Still lava of the landmarks (crater lakes, flows on a flank): dark crust over glowing melt,
// placed by world position since the landmark solids carry no texture coordinates. When the
// track is textured, "lava_tex" (the lava emission map) with "use_tex" replaces the noise.
// "glow" sets the brightness (unset: the usual 5).
uniform sampler2D lava_tex;
uniform bool use_tex;
uniform float glow;

#ifdef FRAGMENT_STAGE
void fragment() {
    vec3 n = normalize(NORMAL);
    // The face's own plane: top faces by XZ, steep ones by the horizontal axis and height.
    vec2 p = abs(n.y) > 0.7 ? WORLD_POSITION.xz : vec2(WORLD_POSITION.x + WORLD_POSITION.z, WORLD_POSITION.y);
    float melt;
    if (use_tex) {
        vec2 q = p * 0.12 + vec2(0.0, TIME * 0.015);
        vec3 t = texture(lava_tex, q).rgb;
        melt = clamp(dot(t, vec3(0.5, 0.4, 0.1)) * 1.6, 0.0, 1.0);
    } else {
        vec2 q = p * 0.35 + vec2(0.0, TIME * 0.08);
        float v = value_noise(q) * 0.6 + value_noise(q * 2.3 + 5.0) * 0.3 + value_noise(q * 5.1) * 0.1;
        melt = smoothstep(0.38, 0.72, v);
    }
    vec3 hot = mix(vec3(0.95, 0.25, 0.04), vec3(1.0, 0.7, 0.2), melt * melt);
    ALBEDO = mix(vec3(0.08, 0.05, 0.04), hot * 0.6, melt);
    ROUGHNESS = mix(0.9, 0.45, melt);
    EMISSION = hot * melt;
    EMISSION_ENERGY = (glow > 0.0 ? glow : 5.0) * 0.44;
}
#endif
