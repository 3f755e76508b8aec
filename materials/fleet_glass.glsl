// Vehicle glass: dark tinted panes with a painted-on sky reflection that brightens towards the top
// of the pane; "reflection_height" (metres, model frame) sets where the bright band sits. With
// "police", the police car's blue-tinted panes with their band below the roof line, except where
// UV2.x = 1 (its door mirrors' panes, drawn in the same call with the fleet's default band);
// police_glass.glsl draws with this code.
uniform float reflection_height;
uniform bool police;

#ifdef FRAGMENT_STAGE
void fragment() {
    vec3 n = normalize(NORMAL);
    vec3 r = reflect(-VIEW_DIR, n);
    float sky = clamp(r.y * 0.5 + 0.5, 0.0, 1.0);
    float fres = pow(1.0 - clamp(dot(n, VIEW_DIR), 0.0, 1.0), 3.0);
    bool blue = police && UV2.x <= 0.5;
    float h = reflection_height > 0.0 ? reflection_height : 1.1;
    float band = smoothstep(blue ? 1.2 : h - 0.25, blue ? 1.48 : h + 0.05, LOCAL_POSITION.y);
    ALBEDO = blue ? vec3(0.05, 0.09, 0.14) : vec3(0.07, 0.11, 0.15);
    ROUGHNESS = blue ? 0.05 : 0.06;
    METALLIC = 0.2;
    SPECULAR = 1.0;
    EMISSION = blue ? vec3(0.4, 0.53, 0.7) * (0.05 + 0.22 * sky * band + 0.3 * fres)
                    : vec3(0.42, 0.55, 0.68) * (0.05 + 0.25 * sky * band + 0.3 * fres);
}
#endif
