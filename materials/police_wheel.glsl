// Police car wheels: a plain tyre with a fine tread and a ten-spoke silver steel rim; "blur"
// (0..1, per instance) smears spokes and tread as the wheel spins. The axle runs along axis
// "axis" through "center"; part 1 is the tyre, anything else the rim.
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
    vec3 ax = axis == 1 ? vec3(0.0, 1.0, 0.0) : (axis == 2 ? vec3(0.0, 0.0, 1.0) : vec3(1.0, 0.0, 0.0));
    vec3 d = LOCAL_POSITION - center;
    float along = dot(d, ax);
    vec3 radial = d - ax * along;
    float r = length(radial) / max(radius, 1e-3);
    vec3 ref = abs(ax.y) < 0.9 ? vec3(0.0, 1.0, 0.0) : vec3(1.0, 0.0, 0.0);
    vec3 u = normalize(cross(ax, ref));
    vec3 v = cross(ax, u);
    float ang = atan(dot(radial, v), dot(radial, u));
    float b = clamp(blur, 0.0, 1.0);
    vec4 base = albedo;
    if (use_tex) base *= texture(albedo_tex, UV);
    vec3 col = base.rgb;
    if (part == 1) {
        float tread = step(0.5, fract(ang * 48.0 / 6.2831853));
        col *= 1.0 - 0.3 * tread * smoothstep(0.92, 0.98, r) * (1.0 - b);
        ROUGHNESS = 0.9;
    } else {
        float s = 0.5 + 0.5 * cos(ang * 10.0);
        float spoke = mix(smoothstep(0.45, 0.7, s), 0.5, b);
        float hub = 1.0 - smoothstep(0.2, 0.24, r);
        float lip = smoothstep(0.8, 0.84, r);
        float face = max(max(spoke, hub), lip);
        col = mix(base.rgb * 0.2, base.rgb, face);
        ROUGHNESS = mix(0.6, 0.35, face);
        METALLIC = 0.5;
    }
    ALBEDO = col;
}
#endif
