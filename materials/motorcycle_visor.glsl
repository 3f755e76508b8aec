// The rider's raised visor: smoked, see-through plastic with a bright sky reflection at its top.
render_mode blend_mix, cull_disabled, depth_draw_never;

#ifdef FRAGMENT_STAGE
void fragment() {
    vec3 n = normalize(NORMAL);
    float fres = pow(1.0 - clamp(abs(dot(n, VIEW_DIR)), 0.0, 1.0), 2.0);
    vec3 r = reflect(-VIEW_DIR, n);
    float sky = clamp(r.y * 0.5 + 0.5, 0.0, 1.0);
    ALBEDO = mix(vec3(0.08, 0.1, 0.14), vec3(0.55, 0.7, 0.85), sky * 0.6 + fres * 0.4);
    ALPHA = 0.45 + 0.45 * fres;
    ROUGHNESS = 0.1;
    SPECULAR = 0.9;
}
#endif
