// A shaft of daylight falling from a hole in the cave roof: an open cone drawn additively from both
// sides, brightest at the top and along its axis, fading at the rim and toward the floor.
render_mode blend_add, unshaded, cull_disabled, depth_draw_never;

#ifdef FRAGMENT_STAGE
void fragment() {
    vec3 n = normalize(NORMAL);
    vec3 v = normalize(CAMERA_POSITION - WORLD_POSITION);
    float core = pow(abs(dot(n, v)), 1.5);
    float down = clamp(UV.y, 0.0, 1.0);
    float motes = 0.85 + 0.15 * sin(WORLD_POSITION.y * 3.0 - TIME * 0.8 + WORLD_POSITION.x);
    ALBEDO = vec3(0.85, 1.0, 0.92) * core * mix(0.32, 0.04, down) * motes;
    ALPHA = 1.0;
}
#endif
