// Police car glass: dark blue-tinted panes with a sky reflection brightening towards the roof line
// and at grazing angles.

#ifdef FRAGMENT_STAGE
void fragment() {
    vec3 n = normalize(NORMAL);
    vec3 r = reflect(-VIEW_DIR, n);
    float sky = clamp(r.y * 0.5 + 0.5, 0.0, 1.0);
    float band = smoothstep(1.2, 1.48, LOCAL_POSITION.y);
    float fres = pow(1.0 - clamp(dot(n, VIEW_DIR), 0.0, 1.0), 3.0);
    ALBEDO = vec3(0.05, 0.09, 0.14);
    ROUGHNESS = 0.05;
    METALLIC = 0.2;
    SPECULAR = 1.0;
    EMISSION = vec3(0.4, 0.53, 0.7) * (0.05 + 0.22 * sky * band + 0.3 * fres);
}
#endif
