// Floating crystals: each face glows in its crystal's palette colour (INSTANCE_COLOR), brightened
// by the face's grey shade (the vertex colour), with a slow shimmer.
render_mode unshaded;

#ifdef FRAGMENT_STAGE
void fragment() {
    float shade = clamp(dot(COLOR.rgb, vec3(1.0)) / max(dot(INSTANCE_COLOR.rgb, vec3(1.0)), 0.001), 0.0, 1.5);
    float shimmer = 0.9 + 0.1 * sin(TIME * 1.7 + WORLD_POSITION.x * 0.11 + WORLD_POSITION.z * 0.07);
    vec3 base = INSTANCE_COLOR.rgb;
    ALBEDO = mix(base * (0.45 + shade), vec3(1.0), shade * shade * 0.25) * shimmer;
}
#endif
