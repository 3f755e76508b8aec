// Vehicle wheels: a tyre with tread and sidewall, or a rim with spokes whose pattern follows the
// style number; "blur" (0..1, per instance) smears the spokes and the tread as the wheel spins.
// Geometry in the mesh's own frame: the axle along axis "axis" (0 x, 1 y, 2 z) through "center",
// "radius". part: 0 a textured source, 1 a tyre, 2 anything else (the rim).
uniform vec4 albedo;
uniform bool use_tex;
uniform sampler2D albedo_tex;
uniform int part;
uniform int axis;
uniform vec3 center;
uniform float radius;
uniform vec4 rim_color;
uniform int wheel_style;
uniform float blur;

#ifdef FRAGMENT_STAGE
void fragment() {
    float r, ang, along;
    wheel_frame(LOCAL_POSITION, axis, center, radius, r, ang, along);
    float b = clamp(blur, 0.0, 1.0);
    vec4 base = albedo;
    if (use_tex) base *= texture(albedo_tex, UV);
    vec3 col;
    if (part == 1 || (part == 0 && length(rim_color.rgb) == 0.0)) {
        col = base.rgb;
        // Tread blocks on the running surface, grooves fading out with speed.
        float tread = step(0.5, fract(ang * 36.0 / 6.2831853 + step(0.0, along) * 0.5));
        float on_tread = smoothstep(0.9, 0.97, r);
        col *= 1.0 - 0.35 * tread * on_tread * (1.0 - b);
        // A lighter sidewall ring.
        float wall = smoothstep(0.8, 0.83, r) * (1.0 - smoothstep(0.86, 0.89, r)) * (1.0 - on_tread);
        col = mix(col, col * 1.8 + 0.04, wall * 0.6);
        ROUGHNESS = 0.9;
    } else {
        vec3 rim = length(rim_color.rgb) > 0.0 ? rim_color.rgb : base.rgb;
        int spokes = 5 + (wheel_style % 4);
        float s = 0.5 + 0.5 * cos(ang * float(spokes));
        float spoke = smoothstep(0.35, 0.6, s);
        if (wheel_style % 2 == 1) spoke = smoothstep(0.1, 0.2, s) * (1.0 - smoothstep(0.8, 0.95, s)) + spoke * 0.4;
        spoke = mix(spoke, 0.55, b);
        float hub = 1.0 - smoothstep(0.16, 0.2, r);
        float lip = smoothstep(0.58, 0.62, r);
        float solid_part = max(max(spoke, hub), lip);
        col = mix(rim * 0.22, rim, solid_part);
        ROUGHNESS = mix(0.6, 0.3, solid_part);
        METALLIC = 0.55;
    }
    ALBEDO = col;
}
#endif
