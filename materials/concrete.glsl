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
// Where each world plane maps the texture: across x (z, y), across y (x, z), across z (x, y).
vec2 concrete_plane(vec3 p, int axis) { return axis == 0 ? p.zy : axis == 1 ? p.xz : p.xy; }

void fragment() {
    vec3 n = NORMAL;
    vec3 p = WORLD_POSITION * max(tex_scale, 1e-3);
    // Blended by the normal to the fourth power, the plane the face turns from most weighs a few
    // per cent but on rare corners: only the two others are read, as each read costs a software
    // rasterizer dearly. The face's own normal picks them, the same for a whole pixel block, so
    // that the texture's mip level is never taken across two planes.
    vec3 f = abs(cross(dFdx(WORLD_POSITION), dFdy(WORLD_POSITION)));
    int major = f.x > f.y && f.x > f.z ? 0 : f.y > f.z ? 1 : 2;
    int minor = f.x <= f.y && f.x <= f.z ? 0 : f.y <= f.z ? 1 : 2;
    int mid = 3 - major - minor;
    vec3 a = n * n;
    a *= a;
    float w1 = a[major] / max(a[major] + a[mid], 1e-8), w2 = 1.0 - w1;
    vec2 p1 = concrete_plane(p, major), p2 = concrete_plane(p, mid);
    vec3 t = texture(tex, p1).rgb * w1 + texture(tex, p2).rgb * w2;
    vec3 col = base_color.rgb;
    if (use_vertex_color && !height_from_color) col *= COLOR.rgb;
    col *= mix(vec3(1.0), t / max(tex_mean, 0.05), clamp(tex_strength, 0.0, 1.0));
    if (normal_strength > 0.0) {
        vec2 nt = (texture(tex_normal, p1).xy * w1 + texture(tex_normal, p2).xy * w2) * 2.0 - 1.0;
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
