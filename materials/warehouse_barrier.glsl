// The warehouse's low concrete barriers: safety stripes of yellow and black running diagonally
// along the block, over a faint concrete grain; the foot and the top stay plain yellow so the
// block reads as one piece from the chase camera.
#ifdef FRAGMENT_STAGE
void fragment() {
    vec3 p = LOCAL_POSITION;
    vec3 n = normalize(NORMAL);
    float band = fract((p.z + p.y * 0.9) / 0.8);
    float black = smoothstep(0.47, 0.53, band) * (1.0 - smoothstep(0.97, 1.0, band));
    float edge = step(0.94, p.y) + step(p.y, 0.08);
    black *= 1.0 - clamp(edge, 0.0, 1.0);
    vec3 yellow = vec3(0.93, 0.69, 0.12);
    vec3 dark = vec3(0.08, 0.08, 0.09);
    vec3 col = mix(yellow, dark, black);
    float grain = hash12(floor(WORLD_POSITION.xz * 9.0 + WORLD_POSITION.y * 5.0));
    col *= 0.92 + 0.08 * grain;
    ALBEDO = col;
    ROUGHNESS = 0.8;
    METALLIC = 0.0;
}
#endif
