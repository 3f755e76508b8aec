// Vehicle body paint in the model's own frame (metres, +Y up, facing +Z): "primary" with the accent
// "secondary" laid out by "body_style": 0 plain, 1 two-tone below "lower_split" (a height), 2 twin
// racing stripes over the top, 3 a side band at the split, 4 a diagonal fade towards the tail,
// 5 checks along the sills, 10 a racing stripe over the top with a pale nose cone, 11 a nose
// arrow and a side flash. "unit_length" is the body length, so patterns scale with the model.
uniform vec4 primary;
uniform vec4 secondary;
uniform int body_style;
uniform float lower_split;
uniform float unit_length;

#ifdef FRAGMENT_STAGE
void fragment() {
    vec3 p = LOCAL_POSITION;
    float len = max(unit_length, 0.5);
    float k = 0.0;
    if (body_style == 1) {
        k = 1.0 - smoothstep(lower_split - 0.01, lower_split + 0.01, p.y);
    } else if (body_style == 2) {
        float x = abs(p.x);
        k = smoothstep(0.07, 0.08, x) * (1.0 - smoothstep(0.21, 0.22, x)) * smoothstep(lower_split * 0.9, lower_split * 0.9 + 0.02, p.y);
    } else if (body_style == 3) {
        k = smoothstep(lower_split - 0.09, lower_split - 0.08, p.y) * (1.0 - smoothstep(lower_split + 0.06, lower_split + 0.07, p.y));
    } else if (body_style == 4) {
        float t = -p.z / len + 0.5 + (p.y - lower_split) * 0.4;
        k = smoothstep(0.45, 0.75, t);
    } else if (body_style == 10) {
        float x = abs(p.x);
        k = max(smoothstep(0.05, 0.06, x) * (1.0 - smoothstep(0.1, 0.11, x)) * smoothstep(0.35, 0.37, p.y),
                smoothstep(1.3, 1.32, p.z));
    } else if (body_style == 11) {
        float arrow = smoothstep(0.0, 0.01, p.z - 0.9 - abs(p.x) * 1.6);
        float flash = smoothstep(0.3, 0.31, p.y) * (1.0 - smoothstep(0.36, 0.37, p.y)) * step(-1.3, p.z) * step(p.z, 0.0);
        k = max(arrow, flash);
    } else if (body_style >= 5) {
        vec2 c = floor(vec2(p.z, p.y) / (len * 0.035));
        float check = mod(c.x + c.y, 2.0);
        k = check * (1.0 - smoothstep(lower_split * 0.55, lower_split * 0.55 + 0.01, p.y));
    }
    vec3 col = mix(primary.rgb, secondary.rgb, k);
    ALBEDO = col;
    ROUGHNESS = 0.32;
    METALLIC = 0.12;
    SPECULAR = 0.7;
}
#endif
