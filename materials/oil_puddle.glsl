// A spilt oil patch: nearly black and glossy, with a thin rainbow sheen that shifts with the view,
// ragged round edges that fade into the road.
render_mode blend_mix, depth_draw_never;

#ifdef FRAGMENT_STAGE
void fragment() {
    vec2 c = UV * 2.0 - 1.0;
    // Three overlapping blobs give a splashed outline instead of a disc.
    float d = min(length(c * vec2(1.0, 1.25)), length((c - vec2(0.35, 0.25)) * 1.6));
    d = min(d, length((c + vec2(0.3, 0.3)) * 1.45));
    float edge = d + (hash12(floor(UV * 40.0)) - 0.5) * 0.06;
    float alpha = 1.0 - smoothstep(0.72, 0.86, edge);
    vec3 n = normalize(NORMAL);
    float facing = abs(dot(n, VIEW_DIR));
    float band = fract(facing * 3.0 + d * 2.2);
    vec3 sheen = 0.5 + 0.5 * cos(6.2832 * (band + vec3(0.0, 0.33, 0.67)));
    ALBEDO = mix(vec3(0.02, 0.02, 0.025), sheen * 0.35, 0.35 * (1.0 - facing * 0.6));
    ROUGHNESS = 0.08;
    METALLIC = 0.3;
    ALPHA = alpha * 0.92;
}
#endif
