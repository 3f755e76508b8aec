// Muscle GT paint: a bright orange with twin black racing stripes over bonnet, roof and boot and a
// dark sill. Model frame (metres, +Y up, front +Z).

#ifdef FRAGMENT_STAGE
void fragment() {
    vec3 p = LOCAL_POSITION;
    vec3 n = normalize(NORMAL);
    vec3 orange = vec3(0.94, 0.45, 0.1);
    vec3 dark = vec3(0.07, 0.08, 0.09);
    float x = abs(p.x);
    float stripes = smoothstep(0.07, 0.08, x) * (1.0 - smoothstep(0.25, 0.26, x)) * smoothstep(0.2, 0.5, n.y);
    float sill = 1.0 - smoothstep(0.4, 0.42, p.y);
    float fres = pow(1.0 - clamp(dot(n, VIEW_DIR), 0.0, 1.0), 2.5);
    vec3 col = mix(orange, dark, max(stripes, sill)) + vec3(0.08) * fres;
    ALBEDO = col;
    ROUGHNESS = 0.28;
    METALLIC = 0.1;
    SPECULAR = 0.75;
}
#endif
