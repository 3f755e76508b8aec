// A rocket's exhaust plume: an additive cone, white-hot under the nozzles, orange further down and
// fading out at its tip. The cone runs along +Y from its tip at y = -5 to its base at 5 (mesh frame).
render_mode blend_add, unshaded, cull_disabled, depth_draw_never;

#ifdef FRAGMENT_STAGE
void fragment() {
    float along = clamp((5.0 - LOCAL_POSITION.y) / 10.0, 0.0, 1.0);
    float rim = pow(clamp(abs(dot(normalize(NORMAL), VIEW_DIR)), 0.0, 1.0), 1.4);
    vec3 col = mix(vec3(1.0, 0.93, 0.78), vec3(1.0, 0.55, 0.16), smoothstep(0.1, 0.45, along));
    col = mix(col, vec3(0.8, 0.22, 0.08), smoothstep(0.55, 0.95, along));
    float fade = 1.0 - smoothstep(0.4, 1.0, along);
    float flicker = 0.85 + 0.15 * sin(TIME * 39.0 + along * 17.0);
    ALBEDO = col * fade * rim * flicker * 1.3;
}
#endif
