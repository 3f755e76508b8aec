// Wheels of kit models and of models without a wheel program of their own: the source colour or
// texture, with the spokes and tread washed out towards their average as "blur" (0..1, per
// instance) grows. The axle is axis "axis" (0 x, 1 y, 2 z) through "center"; "radius" in mesh units.
uniform vec4 albedo;
uniform bool use_tex;
uniform sampler2D albedo_tex;
uniform int part;
uniform int axis;
uniform vec3 center;
uniform float radius;
uniform float blur;

#ifdef FRAGMENT_STAGE
void fragment() {
    vec4 base = albedo;
    if (use_tex) base *= texture(albedo_tex, UV);
    vec3 d = LOCAL_POSITION - center;
    float along = axis == 0 ? d.x : (axis == 1 ? d.y : d.z);
    float r = length(d - along * (axis == 0 ? vec3(1, 0, 0) : (axis == 1 ? vec3(0, 1, 0) : vec3(0, 0, 1))));
    float rr = r / max(radius, 1e-3);
    float b = clamp(blur, 0.0, 1.0);
    // Average towards a mid tone: the fast wheel shows a smooth disc with a darker tyre ring.
    vec3 mean = part == 1 ? base.rgb : mix(base.rgb, vec3(dot(base.rgb, vec3(0.33))), 0.4);
    vec3 col = mix(base.rgb, mean * (1.0 - 0.15 * smoothstep(0.7, 1.0, rr)), b * 0.8);
    ALBEDO = col;
    ROUGHNESS = part == 1 ? 0.9 : 0.5;
}
#endif
