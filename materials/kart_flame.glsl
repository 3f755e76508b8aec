// A kart exhaust flame: an additive cone, blue-white at the pipe, orange further out and fading
// at its tip; "thrust" (0..1, per instance) sets its strength. The cone runs along +Y from its
// base at y = -0.175 to its tip at 0.175 (mesh frame).
render_mode blend_add, unshaded, cull_disabled, depth_draw_never;
uniform float thrust;

#ifdef FRAGMENT_STAGE
void fragment() {
    float along = clamp((LOCAL_POSITION.y + 0.175) / 0.35, 0.0, 1.0);
    float t = clamp(thrust, 0.0, 1.0);
    float rim = pow(clamp(abs(dot(normalize(NORMAL), VIEW_DIR)), 0.0, 1.0), 1.2);
    vec3 hot = vec3(0.75, 0.85, 1.0);
    vec3 col = mix(hot, vec3(1.0, 0.62, 0.12), smoothstep(0.05, 0.3, along));
    col = mix(col, vec3(0.95, 0.2, 0.05), smoothstep(0.5, 0.9, along));
    float fade = 1.0 - smoothstep(0.35, 1.0, along);
    float flicker = 0.8 + 0.2 * sin(TIME * 47.0 + along * 21.0);
    ALBEDO = col * fade * rim * flicker * (0.4 + 1.1 * t);
}
#endif
