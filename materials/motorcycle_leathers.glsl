// Racing leathers of the motorcycle rider: a "leather" base (dark navy when unset) with "panel"
// side panels down the torso and thighs, "armor" shoulder, elbow and knee pads, an optional
// "copper_trim" piping along the panel edges, and, with "flame_livery", the "motorcycle_flames"
// picture up the sides. "separate_sleeve" marks the sleeves' copy: a panel stripe along the arm.
// Motorcycle frame: metres, +Y up, nose +Z, the rider's left +X.
uniform vec4 leather;
uniform vec4 panel;
uniform vec4 armor;
uniform vec4 copper_trim;
uniform bool separate_sleeve;
uniform sampler2D motorcycle_flames;
uniform bool flame_livery;

#ifdef FRAGMENT_STAGE
void fragment() {
    vec3 p = LOCAL_POSITION;
    vec3 base = leather.a > 0.0 ? leather.rgb : vec3(0.12, 0.17, 0.23);
    vec3 col = base;
    float ax = abs(p.x);
    float edge = 0.0;
    if (separate_sleeve) {
        // A stripe along the outside of the arm.
        float d = ax - 0.23 - 0.1 * clamp((p.z + 0.15) / 0.6, 0.0, 1.0);
        float k = step(0.0, d) * step(p.y, 1.42);
        col = mix(col, panel.rgb, k);
        edge = smoothstep(0.006, 0.0, abs(d));
    } else {
        // A stripe down each flank of the leaning torso and one along the top of each thigh.
        float flank = p.y - (1.2 + 0.3 * (p.z + 0.3));
        float thigh_top = p.y - (1.09 - 0.46 * (p.z + 0.4));
        float side = step(abs(flank), 0.035) * step(0.1, ax) * step(1.0, p.y);
        float thigh = step(abs(thigh_top), 0.022) * step(0.85, p.y) * step(p.y, 1.04) * step(0.12, ax);
        float k = max(side, thigh);
        col = mix(col, panel.rgb, k);
        edge = max(smoothstep(0.006, 0.0, abs(abs(flank) - 0.035)) * step(0.1, ax) * step(1.0, p.y),
                   smoothstep(0.005, 0.0, abs(abs(thigh_top) - 0.022)) * step(0.85, p.y) * step(p.y, 1.04) * step(0.12, ax));
        // A hump and the shoulder pads.
        vec3 sh = vec3(0.2, 1.37, -0.16);
        float pad = 1.0 - smoothstep(0.06, 0.065, length(vec3(ax, p.y, p.z) - sh));
        col = mix(col, armor.rgb, pad);
    }
    if (copper_trim.a > 0.0) col = mix(col, copper_trim.rgb, edge);
    if (flame_livery) {
        vec2 uv = vec2((0.25 - p.z) / 0.7, (1.42 - p.y) / 0.5);
        if (uv.x > 0.0 && uv.x < 1.0 && uv.y > 0.0 && uv.y < 1.0 && ax > 0.1) {
            vec4 f = texture(motorcycle_flames, uv);
            col = mix(col, f.rgb, f.a * 0.9);
        }
    }
    ALBEDO = col;
    ROUGHNESS = 0.55;
    SPECULAR = 0.45;
}
#endif
