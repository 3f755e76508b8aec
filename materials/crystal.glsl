// Cave crystals: each instance glows in its own colour (INSTANCE_COLOR), its alpha the glow
// strength (dim at the cave mouths); faces shaded by their tilt toward the viewer, with a slow pulse.
render_mode unshaded;

#ifdef FRAGMENT_STAGE
void fragment() {
    vec3 n = normalize(NORMAL);
    vec3 v = normalize(CAMERA_POSITION - WORLD_POSITION);
    float facing = abs(dot(n, v));
    float rim = pow(1.0 - facing, 2.0);
    float pulse = 0.85 + 0.15 * sin(TIME * 1.3 + WORLD_POSITION.x * 0.21 + WORLD_POSITION.z * 0.17);
    float g = INSTANCE_COLOR.a;
    vec3 base = INSTANCE_COLOR.rgb;
    ALBEDO = (base * (0.35 + 0.9 * g * pulse) * (0.55 + 0.45 * facing) + vec3(1.0) * rim * 0.45 * g);
}
#endif
