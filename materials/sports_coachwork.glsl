// Sports coachwork paint: a deep metallic blue with a fine flake sparkle and a brighter clear coat
// at grazing angles. "touring" adds the saloon's pale pinstripe along the shoulder line.
uniform bool touring;

#ifdef FRAGMENT_STAGE
void fragment() {
    vec3 p = LOCAL_POSITION;
    vec3 n = normalize(NORMAL);
    vec3 base = vec3(0.09, 0.24, 0.56);
    float flake = fract(sin(dot(floor(p * 180.0), vec3(12.9898, 78.233, 37.719))) * 43758.5453);
    float fres = pow(1.0 - clamp(dot(n, VIEW_DIR), 0.0, 1.0), 2.0);
    vec3 col = base * (0.92 + 0.16 * flake) + vec3(0.12, 0.16, 0.22) * fres;
    if (touring) {
        float line = smoothstep(0.885, 0.89, p.y) * (1.0 - smoothstep(0.9, 0.905, p.y));
        col = mix(col, vec3(0.9, 0.9, 0.86), line * smoothstep(0.6, 0.8, abs(n.x)) * step(abs(p.z), 1.9));
    }
    ALBEDO = col;
    ROUGHNESS = 0.26;
    METALLIC = 0.45;
    SPECULAR = 0.8;
}
#endif
