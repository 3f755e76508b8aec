// Police car body: silver-white upper body with the blue band along the lower flanks that sweeps
// up over the wheel arches, a thin reflective white line on its top edge, and a blue bonnet.
// Model frame (metres, +Y up, front +Z).

#ifdef FRAGMENT_STAGE
void fragment() {
    vec3 p = LOCAL_POSITION;
    vec3 silver = vec3(0.86, 0.89, 0.91);
    vec3 blue = vec3(0.1, 0.27, 0.58);
    float zone = max(exp(-pow((p.z - 1.36) / 0.55, 2.0)), exp(-pow((p.z + 1.36) / 0.55, 2.0)));
    float edge = 0.62 + 0.05 * zone - 0.03 * p.z / 2.2;
    float side = smoothstep(0.55, 0.75, abs(NORMAL.x));
    float band = (1.0 - smoothstep(edge - 0.006, edge + 0.006, p.y)) * step(0.3, p.y);
    float line = smoothstep(edge + 0.008, edge + 0.014, p.y) * (1.0 - smoothstep(edge + 0.03, edge + 0.036, p.y));
    float bonnet = smoothstep(1.05, 1.12, p.z) * smoothstep(0.6, 0.9, NORMAL.y);
    vec3 col = mix(silver, blue, max(band * max(side, 0.6), bonnet));
    col = mix(col, vec3(0.97), line * side);
    ALBEDO = col;
    ROUGHNESS = 0.3;
    METALLIC = 0.15;
    SPECULAR = 0.7;
}
#endif
