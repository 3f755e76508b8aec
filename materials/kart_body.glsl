// The kart's bodywork: a bright red with the "flames" picture licking back from the nose along
// both sides of its top and the long "side_flames" on the outer faces of the side pods. Model
// frame: metres, +Y up, nose towards +Z; the nose runs from z 0.37 to 1.07, the pods sit at |x| 0.45.
uniform sampler2D flames;
uniform sampler2D side_flames;

#ifdef FRAGMENT_STAGE
void fragment() {
    vec3 p = LOCAL_POSITION;
    vec3 n = normalize(NORMAL);
    vec3 col = vec3(0.85, 0.2, 0.17);
    float ax = abs(p.x);
    if (p.z > 0.4 && ax < 0.3 && p.y > 0.22) {
        // Tongues rise from the centre line outwards and stream back from the nose tip.
        vec2 uv = vec2((1.08 - p.z) / 0.7, 1.0 - ax / 0.34);
        vec4 f = texture(flames, uv);
        col = mix(col, f.rgb * 1.1, f.a * smoothstep(0.1, 0.4, abs(n.y) + abs(n.x)));
    }
    if (ax > 0.5 && p.z < 0.64) {
        vec2 uv = vec2((0.64 - p.z) / 1.3, (0.42 - p.y) / 0.26);
        if (uv.x > 0.0 && uv.x < 1.0 && uv.y > 0.0 && uv.y < 1.0) {
            vec4 f = texture(side_flames, uv);
            col = mix(col, f.rgb * 1.1, f.a);
        }
    }
    float fres = pow(1.0 - clamp(dot(n, VIEW_DIR), 0.0, 1.0), 2.5);
    ALBEDO = col + vec3(0.06) * fres;
    ROUGHNESS = 0.3;
    METALLIC = 0.1;
    SPECULAR = 0.75;
}
#endif
