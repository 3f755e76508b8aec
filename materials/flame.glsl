// A tongue of the flame coat, drawn on a particle quad: always turned to the camera about the
// vertical, a round hot base narrowing to a flickering tip, white-yellow in the core through
// orange to red at the rim. The particle colour's alpha fades the tongue over its life.
// UV.y runs from 1 at the quad's bottom to 0 at its top.
render_mode blend_add, unshaded, cull_disabled, depth_draw_never;

#ifdef VERTEX_STAGE
out float v_seed;

void vertex() {
    // Upright billboard around the quad's centre, keeping the particle's scale.
    vec3 scale = vec3(length(MODEL_MATRIX[0].xyz), length(MODEL_MATRIX[1].xyz), length(MODEL_MATRIX[2].xyz));
    mat3 cam = transpose(mat3(VIEW_MATRIX));
    vec3 bz = vec3(cam[2].x, 0.0, cam[2].z);
    bz = length(bz) > 1e-5 ? normalize(bz) : vec3(0.0, 0.0, 1.0);
    vec3 by = vec3(0.0, 1.0, 0.0);
    vec3 bx = cross(by, bz);
    // Tongues drift mostly straight up, so their horizontal place tells them apart.
    v_seed = dot(MODEL_MATRIX[3].xz, vec2(3.17, 1.91));
    MODEL_MATRIX = mat4(vec4(bx * scale.x, 0.0), vec4(by * scale.y, 0.0), vec4(bz * scale.z, 0.0), MODEL_MATRIX[3]);
    // The tip sways, the base stays put.
    float up = clamp(1.0 - UV.y, 0.0, 1.0);
    VERTEX.x += sin(TIME * 9.0 + v_seed) * 0.07 * up * up;
}
#endif

#ifdef FRAGMENT_STAGE
in float v_seed;

void fragment() {
    float h = 1.0 - UV.y;              // 0 at the base, 1 at the tip
    float x = (UV.x - 0.5) * 2.0;      // -1 .. 1 across
    vec2 q = vec2(x * 1.6 + v_seed, h * 2.2 - TIME * 3.4);
    float n = value_noise(q) * 0.65 + value_noise(q * 2.3 + 7.0) * 0.35;
    x += (n - 0.5) * 0.55 * h;
    // Round base over the lowest quarter, then a taper to the tip.
    float base = sqrt(clamp(1.0 - pow((0.25 - min(h, 0.25)) / 0.25, 2.0), 0.0, 1.0));
    float taper = pow(clamp(1.0 - (h - 0.25) / 0.75, 0.0, 1.0), 1.3);
    float width = 0.85 * (h < 0.25 ? base : taper);
    float shape = 1.0 - smoothstep(width * 0.7, width + 0.01, abs(x));
    // Ragged tip: the noise eats into the upper part.
    shape *= smoothstep(0.0, 0.25, n + 0.85 - h);
    // Many tongues overlap and add up: each stays mostly orange and fairly faint, so the coat
    // reads as fire rather than a white blaze.
    float heat = clamp(shape * (1.05 - h * 0.8) * (0.8 + 0.4 * n), 0.0, 1.0);
    vec3 red = vec3(0.9, 0.16, 0.03);
    vec3 orange = vec3(1.0, 0.4, 0.05);
    vec3 yellow = vec3(1.0, 0.7, 0.2);
    vec3 pale = vec3(1.0, 0.88, 0.55);
    vec3 col = mix(red, orange, smoothstep(0.05, 0.4, heat));
    col = mix(col, yellow, smoothstep(0.45, 0.8, heat));
    col = mix(col, pale, smoothstep(0.85, 1.0, heat));
    ALBEDO = col * COLOR.rgb;
    ALPHA = clamp(shape * (0.2 + 0.35 * heat) * COLOR.a, 0.0, 1.0);
}
#endif
