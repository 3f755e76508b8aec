// Paint jobs over a whole vehicle: the surface point is carried into the holder's frame
// ("part_to_root") and measured against the model's box, so every part of the body shares one
// design. Patterns: 0 second paint (two-tone with twin stripes), 1 special design (dark with
// diagonal slashes), 2 gold, 3 black-and-white patrol, 4 motorway patrol, 5 black cab with gold
// pinstripe, 6 cream over red, 7 airport fire service, 8 works fire brigade.
uniform int pattern;
uniform vec4 primary;
uniform vec4 secondary;
uniform mat4 part_to_root;
uniform vec3 bounds_min;
uniform vec3 bounds_size;
uniform int gold_style;
uniform vec2 painted_heights;

#ifdef FRAGMENT_STAGE
float band(float x, float a, float b) { return smoothstep(a - 0.006, a + 0.006, x) * (1.0 - smoothstep(b - 0.006, b + 0.006, x)); }

void fragment() {
    vec3 p = (part_to_root * vec4(LOCAL_POSITION, 1.0)).xyz;
    vec3 q = (p - bounds_min) / max(bounds_size, vec3(0.001));
    float ax = abs(q.x - 0.5) * 2.0;  // 0 on the centre line, 1 at the sides
    float k = 0.0;
    ROUGHNESS = 0.32;
    METALLIC = 0.12;
    SPECULAR = 0.7;
    if (pattern == 0) {
        k = 1.0 - smoothstep(0.33, 0.35, q.y);
        k = max(k, band(ax, 0.08, 0.16) * smoothstep(0.45, 0.47, q.y));
    } else if (pattern == 1) {
        float slash = fract((q.z * 2.2 + q.y * 1.4));
        k = band(slash, 0.08, 0.2) * step(0.35, q.z) + band(slash, 0.3, 0.36) * step(0.35, q.z);
        k = max(k, band(q.y, 0.3, 0.33));
    } else if (pattern == 3) {
        k = band(q.z, 0.3, 0.68) * (1.0 - smoothstep(0.6, 0.62, q.y));
    } else if (pattern == 4) {
        k = band(q.y, 0.3, 0.42) + 0.6 * band(q.y, 0.44, 0.47);
    } else if (pattern == 5) {
        k = band(q.y, 0.43, 0.455);
    } else if (pattern == 6) {
        k = 1.0 - smoothstep(0.4, 0.42, q.y);
    } else if (pattern == 7) {
        vec2 c = floor(vec2(q.z * 24.0, q.y * 30.0));
        k = band(q.y, 0.22, 0.3) * mod(c.x + c.y, 2.0) + band(q.y, 0.3, 0.33);
    } else if (pattern == 8) {
        k = band(q.y, 0.3, 0.38) + band(q.y, 0.8, 1.01);
    }
    vec3 col = mix(primary.rgb, secondary.rgb, clamp(k, 0.0, 1.0));
    if (pattern == 2) {
        float h = clamp((p.y - painted_heights.x) / max(painted_heights.y - painted_heights.x, 0.001), 0.0, 1.0);
        vec3 gold = mix(vec3(0.62, 0.42, 0.12), vec3(1.0, 0.83, 0.38), h);
        if (gold_style == 1) gold = mix(gold, vec3(0.16, 0.12, 0.08), band(ax, 0.06, 0.13) * step(0.5, h));
        if (gold_style == 2) gold = mix(gold, vec3(0.9, 0.9, 0.86), band(h, 0.45, 0.52));
        col = gold;
        ROUGHNESS = 0.22;
        METALLIC = 0.85;
    }
    ALBEDO = col;
}
#endif
