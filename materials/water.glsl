// Open water under bridges and along coasts: a blue-green surface with moving ripples.
render_mode blend_mix;

#ifdef FRAGMENT_STAGE
void fragment() {
    vec2 p = WORLD_POSITION.xz;
    float w = sin(p.x * 0.8 + TIME * 1.3) * sin(p.y * 0.6 - TIME * 1.1) * 0.5 + 0.5;
    ALBEDO = mix(vec3(0.06, 0.22, 0.28), vec3(0.12, 0.36, 0.4), w);
    ALPHA = 0.88;
    ROUGHNESS = 0.08;
    METALLIC = 0.1;
}
#endif
