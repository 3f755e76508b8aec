// The shield bubble around a car: a cyan energy skin, brightest where it is seen edge-on, with a
// faint honeycomb and a light band running up over it. The front half is nearly clear so the car
// stays readable inside; the far half shows only as a softer rim.
render_mode blend_add, unshaded, cull_disabled, depth_draw_never;

#ifdef FRAGMENT_STAGE
// Distance to the nearest hexagon edge (0 on an edge, 0.5 in a cell's middle) of a grid of unit cells.
float hex_edge(vec2 p) {
    const vec2 s = vec2(1.0, 1.7320508);
    vec2 a = mod(p, s) - s * 0.5;
    vec2 b = mod(p - s * 0.5, s) - s * 0.5;
    vec2 g = dot(a, a) < dot(b, b) ? a : b;
    g = abs(g);
    return 0.5 - max(dot(g, s * 0.5), g.x);
}

void fragment() {
    vec3 n = normalize(NORMAL);
    float facing = abs(dot(n, VIEW_DIR));
    float rim = pow(1.0 - facing, 2.5);
    // Honeycomb over the sphere's own directions: eight cells around, seam-free.
    vec3 d = normalize(LOCAL_POSITION + vec3(1e-5));
    vec2 sp = vec2(atan(d.z, d.x) / (2.0 * PI) * 8.0, d.y * 3.2);
    float edge = 1.0 - smoothstep(0.0, 0.06, hex_edge(sp));
    // A band sweeping upwards once every 1.6 s, and a slow shimmer over the whole skin.
    float band = smoothstep(0.12, 0.0, abs(fract(d.y * 0.5 + 0.5 - TIME * 0.625) - 0.5));
    float shimmer = 0.85 + 0.15 * sin(TIME * 5.0 + d.x * 7.0 + d.y * 5.0);
    float back = FRONT_FACING ? 1.0 : 0.55;
    vec3 base = vec3(0.25, 0.75, 1.0);
    vec3 hot = vec3(0.75, 0.95, 1.0);
    ALBEDO = mix(base, hot, rim) * shimmer;
    ALPHA = back * (0.05 + rim * 0.85 + edge * (0.12 + rim * 0.3) + band * 0.18);
    ALPHA = clamp(ALPHA, 0.0, 1.0);
}
#endif
