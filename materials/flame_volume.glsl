// The heat volume inside the flame coat: tall glowing blobs that read as a body of fire, hottest
// where they are seen face-on and low down, thinning to red wisps at the top and the edges. The
// surface wobbles and the top stretches and shrinks so the blobs never stand still.
render_mode blend_add, unshaded, depth_draw_never;

#ifdef VERTEX_STAGE
out float v_seed;

void vertex() {
    // Each blob sits at its own place around the car: that sets its phase.
    v_seed = dot(MODEL_MATRIX[3].xyz, vec3(2.31, 0.0, 1.73));
    float wobble = sin(TIME * 7.0 + VERTEX.y * 4.0 + v_seed) * 0.07 + sin(TIME * 11.0 + VERTEX.x * 5.0 + v_seed * 1.7) * 0.04;
    VERTEX += NORMAL * wobble;
    if (VERTEX.y > 0.0) VERTEX.y *= 1.0 + 0.22 * (0.5 + 0.5 * sin(TIME * 5.0 + v_seed * 2.3));
}
#endif

#ifdef FRAGMENT_STAGE
in float v_seed;

float volume_hash(vec2 p) { return fract(sin(dot(p, vec2(269.5, 183.3))) * 43758.5453); }

float volume_noise(vec2 p) {
    vec2 i = floor(p), f = fract(p);
    f = f * f * (3.0 - 2.0 * f);
    float a = volume_hash(i), b = volume_hash(i + vec2(1.0, 0.0));
    float c = volume_hash(i + vec2(0.0, 1.0)), d = volume_hash(i + vec2(1.0, 1.0));
    return mix(mix(a, b, f.x), mix(c, d, f.x), f.y);
}

void fragment() {
    vec3 n = normalize(NORMAL);
    float facing = clamp(dot(n, VIEW_DIR), 0.0, 1.0);
    float core = pow(facing, 1.6);
    float h = clamp(LOCAL_POSITION.y * 0.5 + 0.5, 0.0, 1.0);  // 0 at the bottom, 1 at the top
    vec2 q = vec2(atan(LOCAL_POSITION.z, LOCAL_POSITION.x) * 1.2 + v_seed, h * 3.0 - TIME * 2.8);
    float flicker = volume_noise(q) * 0.6 + volume_noise(q * 2.1 + 3.0) * 0.4;
    float heat = clamp(core * (1.2 - h * 0.9) * (0.65 + 0.7 * flicker), 0.0, 1.0);
    vec3 red = vec3(0.8, 0.1, 0.02);
    vec3 orange = vec3(1.0, 0.42, 0.05);
    vec3 yellow = vec3(1.0, 0.78, 0.3);
    vec3 col = mix(red, orange, smoothstep(0.05, 0.45, heat));
    col = mix(col, yellow, smoothstep(0.45, 0.9, heat));
    ALBEDO = col;
    // Soft everywhere: faint at the silhouette and the top, so the blobs melt into each other.
    ALPHA = clamp(heat * 0.45 * smoothstep(1.0, 0.55, h) + core * 0.04, 0.0, 1.0);
}
#endif
