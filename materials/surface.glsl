// The shared restyling program of the kit models: the kit material's own look (colour, texture,
// vertex colour, roughness, metallic) with a tint, snow and moss on the upward faces, wetness,
// glow, lit windows at night and a detail texture placed by world position (kit meshes carry
// texture coordinates, but the detail must tile at the same scale on every model).
uniform vec4 albedo;
switches use_tex, detail_strength, normal_strength, moss, snow, windows, glow;
#ifdef use_tex_off
const bool use_tex = false;
#else
uniform bool use_tex;
#endif
uniform bool use_vertex_color;
uniform sampler2D albedo_tex;
uniform float roughness_base;
uniform float metallic_base;
uniform vec4 tint_color;
uniform float tint_strength;
#ifdef snow_off
const float snow = 0.0;
#else
uniform float snow;
#endif
#ifdef moss_off
const float moss = 0.0;
#else
uniform float moss;
#endif
uniform float wet;
#ifdef glow_off
const float glow = 0.0;
#else
uniform float glow;
#endif
#ifdef windows_off
const float windows = 0.0;
#else
uniform float windows;
#endif
uniform sampler2D detail_tex;
#ifdef detail_strength_off
const float detail_strength = 0.0;
#else
uniform float detail_strength;
#endif
uniform float detail_scale;
uniform sampler2D detail_normal;
#ifdef normal_strength_off
const float normal_strength = 0.0;
#else
uniform float normal_strength;
#endif

#ifdef FRAGMENT_STAGE
float surf_hash(vec3 p) {
    p = fract(p * 0.3183099 + 0.1);
    p *= 17.0;
    return fract(p.x * p.y * p.z * (p.x + p.y + p.z));
}

float surf_noise(vec3 x) {
    vec3 i = floor(x);
    vec3 f = fract(x);
    f = f * f * (3.0 - 2.0 * f);
    return mix(mix(mix(surf_hash(i), surf_hash(i + vec3(1, 0, 0)), f.x),
                   mix(surf_hash(i + vec3(0, 1, 0)), surf_hash(i + vec3(1, 1, 0)), f.x), f.y),
               mix(mix(surf_hash(i + vec3(0, 0, 1)), surf_hash(i + vec3(1, 0, 1)), f.x),
                   mix(surf_hash(i + vec3(0, 1, 1)), surf_hash(i + vec3(1, 1, 1)), f.x), f.y),
               f.z);
}

// Samples a texture on the three world planes, blended by the normal.
vec4 surf_triplanar(sampler2D t, vec3 p, vec3 n) {
    vec3 w = pow(abs(n), vec3(4.0));
    w /= max(w.x + w.y + w.z, 1e-4);
    return texture(t, p.zy) * w.x + texture(t, p.xz) * w.y + texture(t, p.xy) * w.z;
}

void fragment() {
    vec3 n = normalize(NORMAL);
    vec3 p = WORLD_POSITION;
    vec4 base = albedo;
    if (use_tex) base *= texture(albedo_tex, UV);
    if (use_vertex_color) base *= COLOR;
    vec3 col = base.rgb;
    float rough = roughness_base;

    if (detail_strength > 0.0) {
        vec3 d = surf_triplanar(detail_tex, p * detail_scale, n).rgb;
        float dl = dot(d, vec3(0.2126, 0.7152, 0.0722));
        // Brightness around 1 keeps the model's own colour; the detail only adds structure.
        col *= mix(vec3(1.0), clamp(d / max(dl, 0.05), 0.0, 2.0) * clamp(dl * 2.0, 0.35, 1.6), detail_strength);
        if (normal_strength > 0.0) {
            vec3 nt = surf_triplanar(detail_normal, p * detail_scale, n).xyz * 2.0 - 1.0;
            vec3 tx = normalize(abs(n.y) < 0.99 ? cross(vec3(0, 1, 0), n) : cross(vec3(1, 0, 0), n));
            vec3 ty = cross(n, tx);
            n = normalize(n + (tx * nt.x + ty * nt.y) * normal_strength * 0.6);
        }
    }

    if (tint_strength > 0.0) {
        float l = dot(col, vec3(0.2126, 0.7152, 0.0722));
        col = mix(col, tint_color.rgb * (0.35 + 0.9 * l), clamp(tint_strength, 0.0, 1.0));
    }

    // The grain only shapes snow and moss.
    float grain = moss > 0.0 || snow > 0.0 ? surf_noise(p * 1.7) * 0.6 + surf_noise(p * 5.3) * 0.4 : 0.0;
    if (moss > 0.0) {
        float m = smoothstep(0.15, 0.75, n.y * 0.7 + grain * 0.6 - (1.0 - moss) * 0.9);
        col = mix(col, vec3(0.24, 0.38, 0.12) * (0.8 + 0.4 * grain), m * moss);
        rough = mix(rough, 0.95, m * moss);
    }

    if (wet > 0.0) {
        col *= 1.0 - 0.38 * wet;
        rough = mix(rough, 0.08, wet * 0.85);
    }

    if (snow > 0.0) {
        float s = smoothstep(0.35, 0.6, n.y + grain * 0.35 - (1.0 - snow) * 0.8);
        col = mix(col, vec3(0.93, 0.95, 1.0), s);
        rough = mix(rough, 0.55, s);
    }

    vec3 emit = col * glow;
    if (windows > 0.0 && abs(n.y) < 0.35) {
        // A storey of 3 m with a window in every 2.6 m bay; some stay dark.
        vec3 side = abs(n.x) > abs(n.z) ? vec3(p.z, p.y, p.x) : vec3(p.x, p.y, p.z);
        vec2 cell = vec2(side.x / 2.6, (side.y - 0.9) / 3.0);
        vec2 f = fract(cell);
        float pane = step(0.2, f.x) * step(f.x, 0.8) * step(0.25, f.y) * step(f.y, 0.75) * step(0.5, side.y);
        float lit = step(0.35, surf_hash(vec3(floor(cell), floor(side.z * 0.25))));
        vec3 warm = vec3(1.0, 0.78, 0.42);
        col = mix(col, col * 0.35, windows * 0.6);
        emit += warm * pane * lit * windows * 1.6;
        col = mix(col, warm * 0.4, pane * lit * windows);
    }

    ALBEDO = col;
    ALPHA = base.a;
    ROUGHNESS = rough;
    METALLIC = metallic_base;
    SPECULAR = 0.5 + wet * 0.4;
    EMISSION = emit;
    NORMAL = n;
}
#endif
