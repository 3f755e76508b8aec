// Vehicle body paint in the model's own frame (metres, +Y up, facing +Z): "primary" with the accent
// "secondary" laid out by "body_style": 0 plain, 1 two-tone below "lower_split" (a height), 2 twin
// racing stripes over the top, 3 a side band at the split, 4 a diagonal fade towards the tail,
// 5 checks along the sills, 10 a racing stripe over the top with a pale nose cone, 11 a nose
// arrow and a side flash, 14 a zigzag flame band below the split, 15 a helmet (head frame: a
// stripe over the crown, the "helmet_dino" picture on both sides, an optional "helmet_pinstripe"),
// 16 twin stripes over tank and tail; with "flame_livery" styles 15 and 16 carry the
// "motorcycle_flames" picture on their sides. "unit_length" is the body length, so patterns scale
// with the model.
uniform vec4 primary;
uniform vec4 secondary;
uniform int body_style;
uniform float lower_split;
uniform float unit_length;
uniform sampler2D helmet_dino;
uniform vec4 helmet_pinstripe;
uniform sampler2D motorcycle_flames;
uniform bool flame_livery;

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
    } else if (body_style == 14) {
        float edge = lower_split - 0.16 + 0.09 * abs(fract(p.z * 2.2) - 0.5) * 2.0;
        k = 1.0 - smoothstep(edge - 0.01, edge + 0.01, p.y);
    } else if (body_style == 15) {
        k = 1.0 - smoothstep(0.04, 0.05, abs(p.x));
    } else if (body_style == 16) {
        float x = abs(p.x);
        k = smoothstep(0.025, 0.03, x) * (1.0 - smoothstep(0.065, 0.07, x)) * smoothstep(0.3, 0.5, normalize(NORMAL).y);
    } else if (body_style >= 5) {
        vec2 c = floor(vec2(p.z, p.y) / (len * 0.035));
        float check = mod(c.x + c.y, 2.0);
        k = check * (1.0 - smoothstep(lower_split * 0.55, lower_split * 0.55 + 0.01, p.y));
    }
    vec3 col = mix(primary.rgb, secondary.rgb, k);
    if (body_style == 15) {
        if (helmet_pinstripe.a > 0.0) col = mix(col, helmet_pinstripe.rgb, smoothstep(0.008, 0.0, abs(abs(p.x) - 0.055)));
        vec2 uv = vec2((p.z + 0.15) / 0.4, (0.34 - p.y) / 0.25);
        if (abs(p.x) > 0.16 && uv.x > 0.0 && uv.x < 1.0 && uv.y > 0.0 && uv.y < 1.0) {
            vec4 d = texture(helmet_dino, uv);
            col = mix(col, d.rgb, d.a);
        }
    }
    if (flame_livery && (body_style == 15 || body_style == 16)) {
        vec2 uv = body_style == 15 ? vec2((0.45 - p.z) / 0.6, (0.2 - p.y) / 0.3) : vec2((0.72 - p.z) / 1.7, (1.12 - p.y) / 0.34);
        if (abs(p.x) > 0.04 && uv.x > 0.0 && uv.x < 1.0 && uv.y > 0.0 && uv.y < 1.0) {
            vec4 f = texture(motorcycle_flames, uv);
            col = mix(col, f.rgb, f.a);
        }
    }
    ALBEDO = col;
    ROUGHNESS = 0.32;
    METALLIC = 0.12;
    SPECULAR = 0.7;
}
#endif
