// Hover craft thrust plume: an additive cyan cone, white-hot at the nozzle and fading to nothing
// at its tip; "thrust" (0..1, per instance) sets its strength. The plume runs along -Z, one unit.
render_mode blend_add, unshaded, cull_disabled, depth_draw_never;
uniform float thrust;

#ifdef FRAGMENT_STAGE
void fragment() {
    float along = clamp(-LOCAL_POSITION.z, 0.0, 1.0);
    float t = clamp(thrust, 0.0, 1.0);
    float rim = pow(clamp(abs(dot(normalize(NORMAL), VIEW_DIR)), 0.0, 1.0), 1.5);
    vec3 col = mix(vec3(0.9, 1.0, 1.0), vec3(0.15, 0.75, 0.95), smoothstep(0.0, 0.45, along));
    float fade = (1.0 - along) * (1.0 - along);
    float flicker = 0.85 + 0.15 * sin(TIME * 40.0 + along * 18.0);
    ALBEDO = col * fade * rim * flicker * (0.35 + 0.9 * t);
}
#endif
