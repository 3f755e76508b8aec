// Temple paving under a rain chamber: square flags from UV (metres across and along), the rock
// texture for grain, darker grout and a wet sheen that grows toward the pool on the left.
uniform sampler2D stone_texture;

#ifdef FRAGMENT_STAGE
void fragment() {
    vec2 p = UV / 1.3;
    vec2 cell = floor(p);
    vec2 f = fract(p);
    float grout = smoothstep(0.0, 0.05, min(min(f.x, 1.0 - f.x), min(f.y, 1.0 - f.y)));
    float shade = 0.82 + 0.18 * value_noise(cell * 3.7);
    vec3 grain = texture(stone_texture, UV * 0.35).rgb;
    vec3 col = vec3(0.55, 0.52, 0.42) * shade * mix(vec3(0.8), grain * 1.4, 0.5);
    ALBEDO = mix(col * 0.45, col, grout);
    float wet = smoothstep(1.0, -4.0, UV.x);
    ROUGHNESS = mix(0.88, 0.35, wet);
}
#endif
