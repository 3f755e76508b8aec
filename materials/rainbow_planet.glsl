// Planets of the rainbow track: a globe banded by latitude in its "tint", lit from one side, with a bright
// rim; with "rings" the flat ring disc (UV.x 0 inner edge to 1 outer) in pale striped bands.
render_mode unshaded, cull_disabled;
uniform vec4 tint;
uniform bool rings;

#ifdef FRAGMENT_STAGE
void fragment() {
    vec3 n = normalize(NORMAL);
    if (rings) {
        float r = UV.x;
        float stripes = 0.55 + 0.25 * sin(r * 43.0) + 0.2 * sin(r * 17.0 + 1.3);
        float fade = smoothstep(0.0, 0.08, r) * smoothstep(1.0, 0.85, r);
        vec3 c = mix(tint.rgb, vec3(0.93, 0.82, 1.0), 0.55) * stripes;
        ALBEDO = c;
        ALPHA = 1.0;
        if (fade * stripes < 0.25) discard;
        return;
    }
    // Bands of latitude (the sphere's V), gently waved along its longitude.
    float bands = 0.5 + 0.5 * sin(UV.y * 40.0 + sin(UV.x * 6.2832 * 3.0) * 0.8);
    vec3 c = mix(tint.rgb, mix(tint.rgb, vec3(1.0, 0.75, 0.95), 0.45), bands);
    float light = clamp(dot(n, normalize(vec3(0.6, 0.45, 0.65))) * 0.75 + 0.35, 0.12, 1.0);
    float rim = pow(1.0 - clamp(dot(n, normalize(VIEW_DIR)), 0.0, 1.0), 3.0);
    ALBEDO = c * light + vec3(0.55, 0.6, 1.0) * rim * 0.8;
}
#endif
