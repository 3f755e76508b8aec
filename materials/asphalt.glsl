// Road surface of the scenes that bring their own road material: a dark grey with a faint
// world-position mottle and the detail texture the track's texturing sets ("detail_tex",
// normalised by "detail_mean"). "detail_scale" is repeats per metre on the ground plane; with
// "along_road" the detail follows the road's own coordinates instead (V counts 12 m per unit,
// U 0..1 across 12 m), "detail_scale_along" repeats per metre so a lap holds a whole number.
// The hall lamps ("warehouse_lamp_grid": origin x, z and spacing x, z; "warehouse_lamp_height")
// and the wet glints ("wet_lights", "wet_light_count") are taken, but only darken and smooth the
// surface: the lamps themselves light the road.
uniform sampler2D detail_tex;
uniform float detail_mean;
uniform float detail_scale;
uniform float detail_strength;
uniform sampler2D detail_normal;
uniform float normal_strength;
uniform bool along_road;
uniform float detail_scale_along;
uniform vec4 warehouse_lamp_grid;
uniform float warehouse_lamp_height;
uniform vec4 wet_lights[32];
uniform int wet_light_count;

#ifdef FRAGMENT_STAGE
void fragment() {
    vec3 n = normalize(NORMAL);
    vec2 w = WORLD_POSITION.xz;
    float k = 0.5 + 0.25 * sin(w.x * 0.31 + sin(w.y * 0.17) * 2.0) + 0.25 * sin(w.y * 0.43 + w.x * 0.13);
    vec3 col = mix(vec3(0.2, 0.2, 0.21), vec3(0.25, 0.25, 0.26), clamp(k, 0.0, 1.0));
    if (detail_scale > 0.0) {
        vec2 q = w * detail_scale;
        if (along_road && detail_scale_along > 0.0) q = vec2((UV.x - 0.5) * 12.0 * detail_scale, UV.y * 12.0 * detail_scale_along);
        vec3 t = texture(detail_tex, q).rgb;
        col *= mix(vec3(1.0), t / max(detail_mean, 0.05), clamp(detail_strength, 0.0, 1.0));
        if (normal_strength > 0.0 && n.y > 0.5) {
            vec3 nt = texture(detail_normal, q).xyz * 2.0 - 1.0;
            n = normalize(n + vec3(nt.x, 0.0, -nt.y) * normal_strength * 0.5);
        }
    }
    float rough = 0.85;
    // A hall floor is sealed; a street with glints is wet.
    if (warehouse_lamp_height > 0.0 && warehouse_lamp_grid.z > 0.0) rough = 0.6;
    if (wet_light_count > 0) {
        col *= 0.7;
        rough = 0.3;
    }
    ALBEDO = col;
    ROUGHNESS = rough;
    NORMAL = n;
}
#endif
