// Hover craft canopy: smoky violet glass with a bright sky streak along its crown.

#ifdef FRAGMENT_STAGE
void fragment() {
    vec3 n = normalize(NORMAL);
    vec3 r = reflect(-VIEW_DIR, n);
    float sky = clamp(r.y * 0.5 + 0.5, 0.0, 1.0);
    float fres = pow(1.0 - clamp(dot(n, VIEW_DIR), 0.0, 1.0), 3.0);
    float crown = smoothstep(0.75, 0.95, n.y);
    ALBEDO = vec3(0.06, 0.07, 0.14);
    ROUGHNESS = 0.04;
    METALLIC = 0.25;
    SPECULAR = 1.0;
    EMISSION = vec3(0.45, 0.6, 0.85) * (0.06 + 0.3 * sky * crown + 0.35 * fres);
}
#endif
