// The finish stripe across the road: black and white checks of 0.5 m, two rows of them on each
// side of a white centre band, laid in the stripe's own frame (12 m across X, 2 m along Z).
#ifdef FRAGMENT_STAGE
void fragment() {
    vec2 p = LOCAL_POSITION.xz;
    vec2 c = floor(p / 0.5);
    float white = mod(c.x + c.y, 2.0);
    // Soften the check edges a little so the stripe does not shimmer in the distance.
    vec2 e = abs(fract(p / 0.5) - 0.5);
    float edge = smoothstep(0.5, 0.46, max(e.x, e.y));
    vec3 col = mix(vec3(0.5), mix(vec3(0.04), vec3(0.92), white), edge);
    ALBEDO = col;
    ROUGHNESS = 0.6;
}
#endif
