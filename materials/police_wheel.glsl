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
    float r, ang, along;
    wheel_frame(LOCAL_POSITION, axis, center, radius, r, ang, along);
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
