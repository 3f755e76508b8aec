// Ice of the frozen lake and its blue racing line. Vertex colour red runs from 0 in the clear
// middle to 1 at the snowy shore; alpha is the opacity. Cracks and bubbles come from world
// position so the ice tiles the same everywhere.
render_mode blend_mix, depth_draw_never;

#ifdef FRAGMENT_STAGE
void fragment() {
    vec2 p = WORLD_POSITION.xz;
    float shore = COLOR.r;
    float crack = smoothstep(0.03, 0.0, abs(value_noise(p * 0.35) - 0.5)) * 0.7
                + smoothstep(0.02, 0.0, abs(value_noise(p * 1.1 + 7.0) - 0.5)) * 0.4;
    vec3 deep = vec3(0.36, 0.62, 0.82);
    vec3 frost = vec3(0.86, 0.93, 0.98);
    vec3 col = mix(deep, frost, shore * 0.85 + 0.1 * value_noise(p * 0.6));
    ALBEDO = mix(col, vec3(0.97, 0.99, 1.0), crack * (1.0 - shore * 0.5));
    ALPHA = COLOR.a * mix(0.72, 0.95, shore);
    ROUGHNESS = mix(0.05, 0.6, shore);
    METALLIC = 0.05;
}
#endif
