// The tug's foam wake: two bands (UV.x 0 inner edge to 1 outer, UV.y 0 at the stern to 1 at the
// far end) of broken white foam that thins out behind the boat. On a tighter "turn_radius" the
// inner band (the turn's inside, +X) bunches up and the outer one spreads and fades.
render_mode blend_add, unshaded, cull_disabled, depth_draw_never;
uniform float turn_radius;

#ifdef FRAGMENT_STAGE
float wake_hash(vec2 p) { return fract(sin(dot(p, vec2(12.9898, 78.233))) * 43758.5453); }

void fragment() {
    float along = UV.y;
    float across = UV.x;
    float tight = clamp(30.0 / max(turn_radius, 1.0), 0.5, 1.2);
    bool inside = LOCAL_POSITION.x > 0.0;
    float body = smoothstep(0.0, 0.25, across) * smoothstep(1.0, 0.55, across);
    float fade = (1.0 - along) * (inside ? tight : 1.0 / tight);
    vec2 cell = floor(vec2(across * 6.0, along * 40.0 - TIME * 3.5));
    float foam = 0.55 + 0.45 * wake_hash(cell);
    float a = clamp(body * fade * foam, 0.0, 1.0);
    ALBEDO = vec3(0.78, 0.86, 0.9) * a * 0.8;
}
#endif
