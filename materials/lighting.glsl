// Common part of every scene program. The engine assembles a program as:
//   version and feature defines, this file with QUIMO_DECLS, the program's own file,
//   this file with QUIMO_MAIN.
// A program file may declare uniforms and define `void vertex()` and/or `void fragment()`;
// a line "render_mode blend_add, unshaded, cull_disabled;" sets its render state.
// The full-screen passes (sky, glow, post) get only the QUIMO_PASS part, before their own file.
//
// vertex() may change (model space): VERTEX, NORMAL, TANGENT, UV, UV2, COLOR, and may read
//   MODEL_MATRIX, VIEW_MATRIX, PROJECTION_MATRIX, INSTANCE_COLOR, TIME, CAMERA_POSITION.
// fragment() reads UV, UV2, COLOR (vertex colour x instance colour), INSTANCE_COLOR,
//   WORLD_POSITION, LOCAL_POSITION, NORMAL (world), VIEW_DIR, FRONT_FACING, SCREEN_UV, TIME,
//   and writes ALBEDO and EMISSION (sRGB colours, as uniforms are given), EMISSION_ENERGY,
//   ALPHA, ROUGHNESS, METALLIC, SPECULAR, NORMAL.

#ifdef QUIMO_DECLS
const float PI = 3.14159265358979;
uniform mat4 u_view;
uniform mat4 u_projection;
uniform vec3 u_camera_pos;
uniform float u_time;
uniform vec2 u_viewport_size;
#ifdef SWITCHED
uniform int u_switched;  // the standard material's switches that are not compiled in
#endif

vec3 VERTEX;
vec3 NORMAL;
vec4 TANGENT;
vec2 UV;
vec2 UV2;
vec4 COLOR;
vec4 INSTANCE_COLOR;
mat4 MODEL_MATRIX;
mat4 VIEW_MATRIX;
mat4 PROJECTION_MATRIX;
float TIME;
vec3 CAMERA_POSITION;
vec3 WORLD_POSITION;
vec3 LOCAL_POSITION;
vec3 VIEW_DIR;
vec2 SCREEN_UV;
bool FRONT_FACING = true;
vec3 ALBEDO = vec3(1.0);
float ALPHA = 1.0;
float ROUGHNESS = 0.7;
float METALLIC = 0.0;
float SPECULAR = 0.5;
vec3 EMISSION = vec3(0.0);
float EMISSION_ENERGY = 1.0;

vec3 srgb_to_linear(vec3 c) {
    c = max(c, vec3(0.0));
    return mix(c / 12.92, pow((c + 0.055) / 1.055, vec3(2.4)), step(vec3(0.04045), c));
}

// Cheap hash and value noise (0..1) for procedural surfaces.
float hash12(vec2 p) { return fract(sin(dot(p, vec2(127.1, 311.7))) * 43758.5453); }
float value_noise(vec2 p) {
    vec2 i = floor(p), f = fract(p);
    vec2 u = f * f * (3.0 - 2.0 * f);
    return mix(mix(hash12(i), hash12(i + vec2(1, 0)), u.x), mix(hash12(i + vec2(0, 1)), hash12(i + vec2(1, 1)), u.x), u.y);
}

#ifdef VERTEX_STAGE
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec4 a_tangent;
layout(location = 3) in vec2 a_uv;
layout(location = 4) in vec2 a_uv2;
layout(location = 5) in vec4 a_color;
layout(location = 6) in mat4 a_model;
layout(location = 10) in vec4 a_instance_color;
layout(location = 11) in vec4 a_lights0;
layout(location = 12) in vec4 a_lights1;
// Where a buffer holds a small mesh many times over and one call draws many copies, the vertex
// number tells the copy, and its values (model matrix, colour, light indices: seven texels) come
// from the frame's copy stream, starting at the call's first copy.
uniform samplerBuffer u_copies;
uniform int u_copy_base;
uniform int u_copy_vertices;  // vertices of one copy in such a buffer; 0 for instanced calls
out vec3 v_world_pos;
out vec3 v_local_pos;
out vec3 v_normal;
out vec4 v_tangent;
out vec2 v_uv;
out vec2 v_uv2;
out vec4 v_color;
out vec4 v_instance_color;
// The eight light indices (-1 for none) two to a component, so a triangle carries one input less.
flat out vec4 v_lights;
#endif

#ifdef FRAGMENT_STAGE
in vec3 v_world_pos;
in vec3 v_local_pos;
in vec3 v_normal;
in vec4 v_tangent;
in vec2 v_uv;
in vec2 v_uv2;
in vec4 v_color;
in vec4 v_instance_color;
flat in vec4 v_lights;
#if defined(FLAT_ALBEDO) || defined(SWITCHED)
// A material whose albedo is one uniform colour: made linear once per draw by the engine, not per
// vertex or pixel (a vertex output costs llvmpipe set-up work on every triangle).
uniform vec3 u_albedo_linear;
#endif
#ifdef EMISSION_LINEAR
uniform vec3 u_emission_linear;  // a standard material's plain emission, made linear by the engine
#endif
layout(location = 0) out vec4 frag_color;

vec3 TANGENT_WORLD;
vec3 BINORMAL_WORLD;

uniform bool u_has_sun;
uniform vec3 u_sun_dir;
uniform vec3 u_sun_color;
uniform float u_sun_specular;
uniform bool u_shadow_enabled;
uniform mat4 u_shadow_matrix;
uniform sampler2DShadow u_shadow_map;
uniform float u_shadow_bias;
uniform float u_shadow_texel;
uniform float u_shadow_depth_bias;  // of the map's depth span
uniform vec2 u_shadow_scale;  // the used part of the map
uniform vec2 u_shadow_offset;  // where it starts
uniform vec3 u_ambient_sky;
uniform vec3 u_ambient_ground;
uniform bool u_light_grid_on;
uniform sampler2D u_light_grid;
uniform vec2 u_light_grid_origin;
uniform float u_light_grid_cell;
uniform int u_light_grid_cells;
uniform bool u_fog_enabled;
uniform vec3 u_fog_color;
uniform float u_fog_density;
uniform float u_fog_height;
uniform float u_fog_height_density;

// The frame's omni and spot lights; each object names its nearest eight.
layout(std140) uniform Lights {
    vec4 light_pos_range[256];
    vec4 light_color_att[256];
    vec4 light_dir_cos[256];
    vec4 light_params[256];  // x: 1 omni / 2 spot, y: cone edge attenuation, z: specular
};

float sun_shadow(vec3 p, vec3 n) {
    if (!u_shadow_enabled) return 1.0;
    vec3 l = -u_sun_dir;
    float slope = clamp(1.0 - dot(n, l), 0.0, 1.0);
    vec4 sp = u_shadow_matrix * vec4(p + n * (u_shadow_bias * (0.5 + 2.0 * slope)), 1.0);
    vec3 c = sp.xyz / sp.w * 0.5 + 0.5;
    if (c.x <= 0.0 || c.x >= 1.0 || c.y <= 0.0 || c.y >= 1.0 || c.z >= 1.0) return 1.0;
    // Four filtered taps a texel apart: the same 4x4 texel footprint as a 3x3 grid of taps.
    vec2 uv = c.xy * u_shadow_scale + u_shadow_offset;
    float t = u_shadow_texel, z = c.z - u_shadow_depth_bias;
    float s = texture(u_shadow_map, vec3(uv + vec2(-t, -t), z)) + texture(u_shadow_map, vec3(uv + vec2(t, -t), z)) +
              texture(u_shadow_map, vec3(uv + vec2(-t, t), z)) + texture(u_shadow_map, vec3(uv + vec2(t, t), z));
    s *= 0.25;
    // Fade out towards the edge of the shadowed area.
    vec2 e = min(c.xy, 1.0 - c.xy);
    float fade = clamp(min(e.x, e.y) * 20.0, 0.0, 1.0);
    return mix(1.0, s, fade);
}

vec3 light_contribution(vec3 light_color, float spec_amount, vec3 l, vec3 n, vec3 v, vec3 diffuse, vec3 spec_col,
                        float shininess) {
    float ndl = max(dot(n, l), 0.0);
    vec3 h = normalize(l + v);
    float specular = pow(max(dot(n, h), 0.0), shininess) * (shininess + 8.0) / (8.0 * PI);
    return light_color * ndl * (diffuse + spec_col * specular * spec_amount * 2.0);
}

vec3 quimo_light(vec3 albedo, vec3 n, vec3 v, float roughness, float metallic, float specular, vec3 p) {
    roughness = clamp(roughness, 0.02, 1.0);
    vec3 diffuse = albedo * (1.0 - metallic);
    vec3 spec_col = mix(vec3(0.08 * specular), albedo, metallic);
    float shininess = exp2(11.0 * (1.0 - roughness) + 1.0);
    vec3 ambient = mix(u_ambient_ground, u_ambient_sky, n.y * 0.5 + 0.5);
    vec3 result = ambient * (diffuse + spec_col * (1.0 - roughness) * 0.5);
    if (u_has_sun) {
        vec3 l = -u_sun_dir;
        result += light_contribution(u_sun_color, u_sun_specular, l, n, v, diffuse, spec_col, shininess) *
                  sun_shadow(p, n);
    }
#ifndef NO_LIGHTS  // draws that no light reaches are built without the loop
    // The lights of this spot's grid cell; outside the grid, the object's own nearest lights.
    vec4 l1 = floor(v_lights / 257.0);
    vec4 l0 = v_lights - l1 * 257.0 - 1.0;
    l1 -= 1.0;
    if (u_light_grid_on) {
        ivec2 cell = ivec2(floor((p.xz - u_light_grid_origin) / u_light_grid_cell));
        if (all(greaterThanEqual(cell, ivec2(0))) && all(lessThan(cell, ivec2(u_light_grid_cells)))) {
            l0 = texelFetch(u_light_grid, ivec2(cell.x * 2, cell.y), 0);
            l1 = texelFetch(u_light_grid, ivec2(cell.x * 2 + 1, cell.y), 0);
        }
    }
    // Lights are listed nearest first, -1 after the last: the test for the next one ends the body,
    // so a spot with n lights runs it n times (at least once), not n + 1. The list shifts along
    // rather than being counted through: a counted loop may be unrolled into eight bodies, and
    // llvmpipe runs every one.
    for (;;) {
        float fi = l0.x;
        int k = int(max(fi, 0.0) + 0.5);
        vec3 d = light_pos_range[k].xyz - p;
        float dist = length(d);
        float range = light_pos_range[k].w;
        if (fi >= 0.0 && dist < range) {
            vec3 l = d / max(dist, 1e-4);
            float att = pow(max(1.0 - dist / range, 0.0), light_color_att[k].w);
            if (light_params[k].x > 1.5) {
                float cutoff = light_dir_cos[k].w;
                float scos = max(dot(-l, light_dir_cos[k].xyz), cutoff);
                float rim = max(1e-4, (1.0 - scos) / (1.0 - cutoff));
                att *= 1.0 - pow(rim, light_params[k].y);
            }
            result += light_contribution(light_color_att[k].rgb * att, light_params[k].z, l, n, v, diffuse, spec_col,
                                         shininess);
        }
        l0 = vec4(l0.yzw, l1.x);
        l1 = vec4(l1.yzw, -1.0);
        if (l0.x < 0.0) break;
    }
#endif
    return result;
}

float fog_amount(vec3 p) {
    if (!u_fog_enabled) return 0.0;
    float dist = length(p - u_camera_pos);
    float f = 1.0 - exp(-u_fog_density * dist);
#ifdef HEIGHT_FOG  // only programs built for a world with height fog pay for it
    if (u_fog_height_density > 0.0) {
        float h = clamp((u_fog_height - p.y) * u_fog_height_density, 0.0, 1.0);
        f = f + (1.0 - f) * h * (1.0 - exp(-dist * 0.05));
    }
#endif
    return clamp(f, 0.0, 1.0);
}

// Where `p` (mesh frame) lies on a wheel whose axle runs along axis `axis` (0 x, 1 y, 2 z)
// through `center`: distance from the axle in radii, angle round it, and offset along it.
void wheel_frame(vec3 p, int axis, vec3 center, float radius, out float r, out float ang, out float along) {
    vec3 ax = axis == 1 ? vec3(0.0, 1.0, 0.0) : (axis == 2 ? vec3(0.0, 0.0, 1.0) : vec3(1.0, 0.0, 0.0));
    vec3 d = p - center;
    along = dot(d, ax);
    vec3 radial = d - ax * along;
    r = length(radial) / max(radius, 1e-3);
    vec3 ref = abs(ax.y) < 0.9 ? vec3(0.0, 1.0, 0.0) : vec3(1.0, 0.0, 0.0);
    vec3 u = normalize(cross(ax, ref));
    vec3 v = cross(ax, u);
    ang = atan(dot(radial, v), dot(radial, u));
}
#endif
#endif  // QUIMO_DECLS

#ifdef QUIMO_MAIN
#ifdef VERTEX_STAGE
mat3 cofactor(mat3 m) { return mat3(cross(m[1], m[2]), cross(m[2], m[0]), cross(m[0], m[1])); }

void main() {
    MODEL_MATRIX = a_model;
    INSTANCE_COLOR = a_instance_color;
    vec4 lights0 = a_lights0, lights1 = a_lights1;
    if (u_copy_vertices > 0) {
        int copy = (u_copy_base + gl_VertexID / u_copy_vertices) * 7;
        MODEL_MATRIX = mat4(texelFetch(u_copies, copy), texelFetch(u_copies, copy + 1), texelFetch(u_copies, copy + 2),
                            texelFetch(u_copies, copy + 3));
        INSTANCE_COLOR = texelFetch(u_copies, copy + 4);
        lights0 = texelFetch(u_copies, copy + 5);
        lights1 = texelFetch(u_copies, copy + 6);
    }
    VIEW_MATRIX = u_view;
    PROJECTION_MATRIX = u_projection;
    VERTEX = a_position;
    NORMAL = a_normal;
    TANGENT = a_tangent;
    UV = a_uv;
    UV2 = a_uv2;
    COLOR = a_color * INSTANCE_COLOR;
    TIME = u_time;
    CAMERA_POSITION = u_camera_pos;
#ifdef HAS_VERTEX_FN
    vertex();
#endif
    mat4 model = MODEL_MATRIX;
#if defined(BILLBOARD_ENABLED) || defined(BILLBOARD_FIXED_Y)
    {
        vec3 scale = vec3(length(model[0].xyz), length(model[1].xyz), length(model[2].xyz));
        mat3 cam = transpose(mat3(VIEW_MATRIX));
        vec3 bx = cam[0], by = cam[1], bz = cam[2];
#ifdef BILLBOARD_FIXED_Y
        by = vec3(0.0, 1.0, 0.0);
        bz = vec3(cam[2].x, 0.0, cam[2].z);
        bz = length(bz) > 1e-5 ? normalize(bz) : vec3(0.0, 0.0, 1.0);
        bx = cross(by, bz);
#endif
        model = mat4(vec4(bx * scale.x, 0.0), vec4(by * scale.y, 0.0), vec4(bz * scale.z, 0.0), model[3]);
    }
#endif
#ifdef FIXED_SIZE
    {
        float dist = -(VIEW_MATRIX * vec4(model[3].xyz, 1.0)).z;
        float k = max(dist, 0.0) * 0.25;
        model[0] *= k;
        model[1] *= k;
        model[2] *= k;
    }
#endif
    vec4 world = model * vec4(VERTEX, 1.0);
    v_world_pos = world.xyz;
    v_local_pos = VERTEX;
    v_normal = normalize(cofactor(mat3(model)) * NORMAL);
    v_tangent = vec4(normalize(mat3(model) * TANGENT.xyz + vec3(1e-6)), TANGENT.w);
    v_uv = UV;
    v_uv2 = UV2;
    v_color = COLOR;
    v_instance_color = INSTANCE_COLOR;
    v_lights = (lights0 + 1.0) + (lights1 + 1.0) * 257.0;
    gl_Position = PROJECTION_MATRIX * (VIEW_MATRIX * world);  // two matrix-vector products, not a matrix product per vertex
}
#endif

#ifdef FRAGMENT_STAGE
uniform float u_alpha_scissor;

void main() {
    UV = v_uv;
    UV2 = v_uv2;
    COLOR = v_color;
    INSTANCE_COLOR = v_instance_color;
    WORLD_POSITION = v_world_pos;
    LOCAL_POSITION = v_local_pos;
    FRONT_FACING = gl_FrontFacing;
    NORMAL = normalize(v_normal) * (gl_FrontFacing ? 1.0 : -1.0);
    TANGENT_WORLD = v_tangent.xyz;
    BINORMAL_WORLD = cross(NORMAL, TANGENT_WORLD) * v_tangent.w;
    VIEW_DIR = normalize(u_camera_pos - v_world_pos);
    SCREEN_UV = gl_FragCoord.xy / max(u_viewport_size, vec2(1.0));
    TIME = u_time;
    CAMERA_POSITION = u_camera_pos;
#ifdef HAS_FRAGMENT_FN
    fragment();
#endif
#ifdef ALPHA_SCISSOR
    if (ALPHA < u_alpha_scissor) discard;
    ALPHA = 1.0;
#endif
#ifdef SHADOW_PASS
    frag_color = vec4(1.0);
#else
#ifdef FLAT_ALBEDO
    vec3 albedo = u_albedo_linear;
#elif defined(SWITCHED)
    vec3 albedo = (u_switched & 3) != 0 ? srgb_to_linear(ALBEDO) : u_albedo_linear;
#else
    vec3 albedo = srgb_to_linear(ALBEDO);
#endif
#ifdef UNSHADED
    vec3 color = albedo;
#else
    vec3 color = quimo_light(albedo, normalize(NORMAL), VIEW_DIR, ROUGHNESS, METALLIC, SPECULAR, WORLD_POSITION);
#endif
    if (any(greaterThan(EMISSION, vec3(0.0)))) color += srgb_to_linear(EMISSION) * EMISSION_ENERGY;
#ifdef EMISSION_LINEAR
    color += u_emission_linear;
#endif
    float fog = fog_amount(WORLD_POSITION);
#ifdef BLEND_ADD
    color *= 1.0 - fog;
#elif defined(SWITCHED)
    color = (u_switched & 1024) != 0 ? color * (1.0 - fog) : mix(color, u_fog_color, fog);
#else
    color = mix(color, u_fog_color, fog);
#endif
    frag_color = vec4(color, clamp(ALPHA, 0.0, 1.0));
#endif
}
#endif
#endif  // QUIMO_MAIN

#ifdef QUIMO_PASS
#ifdef VERTEX_STAGE
// One triangle over the whole screen, made from the vertex number alone (no vertex buffer):
// places the corner at `depth` and returns it in clip space (-1 … 3).
vec2 full_screen_corner(float depth) {
    vec2 p = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);
    gl_Position = vec4(p, depth, 1.0);
    return p;
}
#endif
#endif  // QUIMO_PASS
