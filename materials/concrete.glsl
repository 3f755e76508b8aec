// Textured surfaces of built scenery (walls, planks, rock, metal ...): the colour "base_color"
// shaded by a tiling texture placed by world position ("tex_scale" repeats per metre, since the
// solids carry no texture coordinates), normalised by the texture's mean brightness so that
// "base_color" stays the surface's colour. Optional graffiti on the upright faces, from
// "graffiti_bottom" upwards; with "height_from_color" the height above the road comes from the
// vertex colour's red channel (x 20 m, as the tunnels write it) instead of the world height.
uniform vec4 base_color;
uniform bool use_vertex_color;
uniform sampler2D tex;
uniform float tex_mean;
uniform float tex_scale;
uniform float tex_strength;
uniform sampler2D tex_normal;
uniform float normal_strength;
uniform bool height_from_color;
uniform float graffiti_bottom;
uniform sampler2D graffiti_mask;
uniform sampler2D graffiti_color;
switches graffiti;
#ifdef graffiti_off
const float graffiti = 0.0;
#else
uniform float graffiti;
#endif

#ifdef FRAGMENT_STAGE
vec3 concrete_weights(vec3 n) {
    vec3 w = pow(abs(n), vec3(4.0));
    return w / max(w.x + w.y + w.z, 1e-4);
}

void fragment() {
    vec3 n = normalize(NORMAL);
    vec3 p = WORLD_POSITION * max(tex_scale, 1e-3);
    vec3 w = concrete_weights(n);
    vec3 t = texture(tex, p.zy).rgb * w.x + texture(tex, p.xz).rgb * w.y + texture(tex, p.xy).rgb * w.z;
    vec3 col = base_color.rgb;
    if (use_vertex_color && !height_from_color) col *= COLOR.rgb;
    col *= mix(vec3(1.0), t / max(tex_mean, 0.05), clamp(tex_strength, 0.0, 1.0));
    if (normal_strength > 0.0) {
        vec3 nt = (texture(tex_normal, p.zy).xyz * w.x + texture(tex_normal, p.xz).xyz * w.y +
                   texture(tex_normal, p.xy).xyz * w.z) * 2.0 - 1.0;
        vec3 tx = normalize(abs(n.y) < 0.99 ? cross(vec3(0, 1, 0), n) : cross(vec3(1, 0, 0), n));
        vec3 ty = cross(n, tx);
        n = normalize(n + (tx * nt.x + ty * nt.y) * normal_strength * 0.6);
    }
    if (graffiti > 0.0 && abs(n.y) < 0.5) {
        float h = height_from_color ? COLOR.r * 20.0 : WORLD_POSITION.y;
        vec2 gp = (abs(n.x) > abs(n.z) ? WORLD_POSITION.zy : WORLD_POSITION.xy) / 4.0;
        float m = texture(graffiti_mask, gp).r * smoothstep(graffiti_bottom, graffiti_bottom + 0.2, h) *
                  (1.0 - smoothstep(graffiti_bottom + 2.6, graffiti_bottom + 3.0, h));
        col = mix(col, texture(graffiti_color, gp).rgb, clamp(m * graffiti, 0.0, 1.0));
    }
    ALBEDO = col;
    ALPHA = base_color.a;
    ROUGHNESS = 0.92;
    NORMAL = n;
}
#endif
