// Police car glass: dark blue-tinted panes with a sky reflection brightening towards the roof line
// and at grazing angles. Vertices with UV2.x = 1 are the door mirrors' panes, drawn in the same
// call exactly as the fleet's glass draws them (fleet_glass with its default band height).

#ifdef FRAGMENT_STAGE
void fragment() {
    vec3 n = normalize(NORMAL);
    vec3 r = reflect(-VIEW_DIR, n);
    float sky = clamp(r.y * 0.5 + 0.5, 0.0, 1.0);
    float fres = pow(1.0 - clamp(dot(n, VIEW_DIR), 0.0, 1.0), 3.0);
    if (UV2.x > 0.5) {
        float h = 1.1;
        float band = smoothstep(h - 0.25, h + 0.05, LOCAL_POSITION.y);
        ALBEDO = vec3(0.07, 0.11, 0.15);
        ROUGHNESS = 0.06;
        METALLIC = 0.2;
        SPECULAR = 1.0;
        EMISSION = vec3(0.42, 0.55, 0.68) * (0.05 + 0.25 * sky * band + 0.3 * fres);
    } else {
        float band = smoothstep(1.2, 1.48, LOCAL_POSITION.y);
        ALBEDO = vec3(0.05, 0.09, 0.14);
        ROUGHNESS = 0.05;
        METALLIC = 0.2;
        SPECULAR = 1.0;
        EMISSION = vec3(0.4, 0.53, 0.7) * (0.05 + 0.22 * sky * band + 0.3 * fres);
    }
}
#endif
