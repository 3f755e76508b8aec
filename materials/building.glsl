// Plain block buildings of the scenery: a pale facade with a grid of glass windows on the walls;
// `lit_share` of the windows glow warm, the rest stay dark glass.
uniform float lit_share;

#ifdef FRAGMENT_STAGE
float building_hash(vec3 p) {
    p = fract(p * 0.3183099 + 0.1);
    p *= 17.0;
    return fract(p.x * p.y * p.z * (p.x + p.y + p.z));
}

void fragment() {
    vec3 n = normalize(NORMAL);
    vec3 p = WORLD_POSITION;
    vec3 col = vec3(0.62, 0.6, 0.56);
    vec3 emit = vec3(0.0);
    if (abs(n.y) < 0.35) {
        // A storey of 3.2 m with a window in every 3 m bay, none in the ground floor's lowest metre.
        vec3 side = abs(n.x) > abs(n.z) ? vec3(p.z, p.y, p.x) : vec3(p.x, p.y, p.z);
        vec2 cell = vec2(side.x / 3.0, (side.y - 1.0) / 3.2);
        vec2 f = fract(cell);
        float pane = step(0.22, f.x) * step(f.x, 0.78) * step(0.28, f.y) * step(f.y, 0.78) * step(1.0, side.y);
        float lit = step(1.0 - lit_share, building_hash(vec3(floor(cell), floor(side.z * 0.25))));
        vec3 glass = vec3(0.08, 0.12, 0.18);
        vec3 warm = vec3(1.0, 0.78, 0.42);
        col = mix(col, mix(glass, warm * 0.5, lit), pane);
        emit = warm * pane * lit * 0.9;
    }
    ALBEDO = col;
    ROUGHNESS = 0.85;
    METALLIC = 0.0;
    EMISSION = emit;
}
#endif
