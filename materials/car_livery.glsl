// A painted livery projected onto a kit model: the surface point is carried into the model's
// frame, and each of the five painted views that faces the surface and sees it (tested against
// the body's depth image of that view) lends its colour. Paint shows only on the colours that
// count as paint (the palette mask, or the whole material); glass and trim keep their look.
uniform vec4 albedo;
uniform bool use_tex;
uniform sampler2D albedo_tex;
uniform sampler2D paint_mask;
uniform bool paint_all;
uniform float roughness_base;
uniform float metallic_base;
uniform sampler2D livery;
uniform sampler2D depth_map;
uniform vec3 depth_tolerance;
uniform mat4 mesh_to_root;
uniform vec3 box_min;
uniform vec3 box_size;
uniform vec4 rect_left;
uniform vec4 rect_right;
uniform vec4 rect_top;
uniform vec4 rect_front;
uniform vec4 rect_back;

#ifdef FRAGMENT_STAGE
// uv inside the view (0..1 from its top-left corner) and nearness (1 = the side the view looks from).
vec3 view_point(int view, vec3 q) {
    if (view == 0) return vec3(1.0 - q.z, 1.0 - q.y, q.x);
    if (view == 1) return vec3(q.z, 1.0 - q.y, 1.0 - q.x);
    if (view == 2) return vec3(q.z, 1.0 - q.x, q.y);
    if (view == 3) return vec3(q.x, 1.0 - q.y, q.z);
    return vec3(1.0 - q.x, 1.0 - q.y, 1.0 - q.z);
}

vec4 view_rect(int view) {
    if (view == 0) return rect_left;
    if (view == 1) return rect_right;
    if (view == 2) return rect_top;
    if (view == 3) return rect_front;
    return rect_back;
}

float view_tolerance(int view) {
    if (view <= 1) return depth_tolerance.x;
    if (view == 2) return depth_tolerance.y;
    return depth_tolerance.z;
}

void fragment() {
    vec4 base = albedo;
    if (use_tex) base *= texture(albedo_tex, UV);
    float paint = use_tex ? texture(paint_mask, UV).r : (paint_all ? 1.0 : 0.0);
    vec3 p = (mesh_to_root * vec4(LOCAL_POSITION, 1.0)).xyz;
    vec3 q = (p - box_min) / max(box_size, vec3(1e-5));
    // The face's normal in the model's frame, from the screen derivatives (front faces look at us).
    vec3 n = normalize(mat3(mesh_to_root) * cross(dFdx(LOCAL_POSITION), dFdy(LOCAL_POSITION)));
    float facing[5] = float[5](max(n.x, 0.0), max(-n.x, 0.0), max(n.y, 0.0), max(n.z, 0.0), max(-n.z, 0.0));
    vec3 painted = vec3(0.0);
    float weight = 0.0;
    for (int v = 0; v < 5; ++v) {
        float f = facing[v] * facing[v];
        if (f < 0.02) continue;
        vec3 vp = view_point(v, q);
        vec4 r = view_rect(v);
        vec2 at = r.xy + clamp(vp.xy, 0.0, 1.0) * r.zw;
        vec4 d = texture(depth_map, at);
        if (d.a < 0.5) continue;
        float nearest = d.r + d.g / 255.0;
        if (vp.z < nearest - view_tolerance(v)) continue;  // hidden behind another part in this view
        vec4 c = texture(livery, at);
        if (c.a < 0.5) continue;
        painted += c.rgb / max(c.a, 1e-3) * f;
        weight += f;
    }
    vec3 col = base.rgb;
    if (weight > 0.0) col = mix(col, painted / weight, clamp(paint, 0.0, 1.0));
    ALBEDO = col;
    ROUGHNESS = roughness_base;
    METALLIC = metallic_base;
}
#endif
