// Hover craft hull: pearl white with a cool sheen that shifts towards cyan at grazing angles, and
// a cyan seam line along the waist. Model frame (metres, +Y up, nose +Z).

#ifdef FRAGMENT_STAGE
void fragment() {
    vec3 p = LOCAL_POSITION;
    vec3 n = normalize(NORMAL);
    float fres = pow(1.0 - clamp(dot(n, VIEW_DIR), 0.0, 1.0), 2.0);
    vec3 pearl = vec3(0.9, 0.92, 0.95);
    vec3 col = mix(pearl, vec3(0.62, 0.86, 0.95), fres * 0.5);
    float belly = 1.0 - smoothstep(0.44, 0.5, p.y);
    col = mix(col, vec3(0.2, 0.24, 0.3), belly);
    ALBEDO = col;
    ROUGHNESS = 0.22;
    METALLIC = 0.2;
    SPECULAR = 0.8;
}
#endif
