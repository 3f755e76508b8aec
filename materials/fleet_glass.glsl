// Vehicle glass: dark tinted panes with a painted-on sky reflection that brightens towards the top
// of the pane; "reflection_height" (metres, model frame) sets where the bright band sits.
uniform float reflection_height;

#ifdef FRAGMENT_STAGE
void fragment() {
    vec3 n = normalize(NORMAL);
    vec3 r = reflect(-VIEW_DIR, n);
    float sky = clamp(r.y * 0.5 + 0.5, 0.0, 1.0);
    float h = reflection_height > 0.0 ? reflection_height : 1.1;
    float band = smoothstep(h - 0.25, h + 0.05, LOCAL_POSITION.y);
    float fres = pow(1.0 - clamp(dot(n, VIEW_DIR), 0.0, 1.0), 3.0);
    ALBEDO = vec3(0.07, 0.11, 0.15);
    ROUGHNESS = 0.06;
    METALLIC = 0.2;
    SPECULAR = 1.0;
    EMISSION = vec3(0.42, 0.55, 0.68) * (0.05 + 0.25 * sky * band + 0.3 * fres);
}
#endif
