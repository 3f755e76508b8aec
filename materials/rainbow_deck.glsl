// The rainbow deck: seven colour bands across the road (UV.x), a soft pulse running along the lap
// (UV.y is the lap fraction from the curve's start) and a bright chequer stripe where the finish
// line lies ("finish_distance" metres into a lap of "lap_length").
render_mode unshaded;
uniform float lap_length;
uniform float finish_distance;

#ifdef FRAGMENT_STAGE
vec3 rainbow(float h) {
    return clamp(abs(fract(h + vec3(0.0, 2.0 / 3.0, 1.0 / 3.0)) * 6.0 - 3.0) - 1.0, 0.0, 1.0);
}

void fragment() {
    float across = UV.x;
    float metres = UV.y * max(lap_length, 1.0);
    // Seven bands, red on the left to violet on the right, with thin dark seams between them.
    float band = floor(across * 7.0);
    float inner = fract(across * 7.0);
    vec3 c = rainbow(band / 7.0 * 0.83);
    c = mix(vec3(1.0), c, 0.72);
    float seam = smoothstep(0.0, 0.06, inner) * smoothstep(1.0, 0.94, inner);
    c *= mix(0.55, 1.0, seam);
    // Light pulses flowing along the road, 24 m apart.
    float pulse = 0.5 + 0.5 * sin((metres - TIME * 18.0) * 0.2618);
    c *= 0.82 + 0.28 * pulse;
    // Darker shoulders so the edge reads from the chase camera.
    float edge = abs(across - 0.5) * 2.0;
    c *= 1.0 - 0.35 * smoothstep(0.9, 1.0, edge);
    // The finish stripe, 3 m deep, chequered in 1.5 m squares.
    float to_finish = abs(mod(metres - finish_distance + lap_length * 0.5, max(lap_length, 1.0)) - lap_length * 0.5);
    if (to_finish < 1.5) {
        float cell = mod(floor(across * 20.6 / 1.5) + floor((metres - finish_distance) / 1.5), 2.0);
        c = mix(vec3(0.12, 0.08, 0.25), vec3(1.0), cell);
    }
    ALBEDO = c * 1.1;
}
#endif
