// Vehicle wheels: a tyre with tread and sidewall, or a rim with spokes whose pattern follows the
// style number; "blur" (0..1, per instance) smears the spokes and the tread as the wheel spins.
// Geometry in the mesh's own frame: the axle along axis "axis" (0 x, 1 y, 2 z) through "center",
// "radius". part: 0 a textured source, 1 a tyre, 2 anything else (the rim). "police" gives the
// police car's plain tyre with a fine tread and its ten-spoke steel rim (part 1 the tyre,
// anything else the rim); police_wheel.glsl draws with this code.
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
uniform bool police;

#ifdef FRAGMENT_STAGE
void fragment() {
    float r, ang, along;
    wheel_frame(LOCAL_POSITION, axis, center, radius, r, ang, along);
    float b = clamp(blur, 0.0, 1.0);
    vec4 base = albedo;
    if (use_tex) base *= texture(albedo_tex, UV);
    vec3 col;
    if (part == 1 || (!police && part == 0 && length(rim_color.rgb) == 0.0)) {
        col = base.rgb;
        // Tread blocks on the running surface, grooves fading out with speed.
        float tread = step(0.5, fract(ang * (police ? 48.0 : 36.0) / 6.2831853 + step(0.0, along) * (police ? 0.0 : 0.5)));
        float on_tread = police ? smoothstep(0.92, 0.98, r) : smoothstep(0.9, 0.97, r);
        col *= 1.0 - (police ? 0.3 : 0.35) * tread * on_tread * (1.0 - b);
        // A lighter sidewall ring (not on the police car's plain tyre).
        float wall = smoothstep(0.8, 0.83, r) * (1.0 - smoothstep(0.86, 0.89, r)) * (1.0 - on_tread);
        if (!police) col = mix(col, col * 1.8 + 0.04, wall * 0.6);
        ROUGHNESS = 0.9;
    } else {
        vec3 rim = length(rim_color.rgb) > 0.0 ? rim_color.rgb : base.rgb;
        int spokes = police ? 10 : 5 + (wheel_style % 4);
        float s = 0.5 + 0.5 * cos(ang * float(spokes));
        float spoke = police ? smoothstep(0.45, 0.7, s) : smoothstep(0.35, 0.6, s);
        if (!police && wheel_style % 2 == 1) spoke = smoothstep(0.1, 0.2, s) * (1.0 - smoothstep(0.8, 0.95, s)) + spoke * 0.4;
        spoke = mix(spoke, police ? 0.5 : 0.55, b);
        float hub = 1.0 - (police ? smoothstep(0.2, 0.24, r) : smoothstep(0.16, 0.2, r));
        float lip = police ? smoothstep(0.8, 0.84, r) : smoothstep(0.58, 0.62, r);
        float solid_part = max(max(spoke, hub), lip);
        col = mix(rim * (police ? 0.2 : 0.22), rim, solid_part);
        ROUGHNESS = mix(0.6, police ? 0.35 : 0.3, solid_part);
        METALLIC = police ? 0.5 : 0.55;
    }
    ALBEDO = col;
}
#endif
