// Flowing lava: a crust of dark plates over glowing melt that drifts along the sheet. UV.y is
// the distance along the flow in repeats of one flow texture (32.5 m), UV.x 0..1 across it;
// UV2.x is 1 away from a sunken end and 0 at it ("sink_at_ends": the ends cool darker).
// "emission_scale" sets the glow strength.
uniform float emission_scale;
uniform bool sink_at_ends;

#ifdef FRAGMENT_STAGE
void fragment() {
    vec2 p = vec2(UV.x * 3.0, UV.y * 26.0 - TIME * 0.35);
    float n = value_noise(p * 1.7) * 0.6 + value_noise(p * 4.1 + 3.0) * 0.3 + value_noise(p * 9.3) * 0.1;
    float melt = smoothstep(0.35, 0.75, n);
    float cool = sink_at_ends ? mix(0.45, 1.0, clamp(UV2.x, 0.0, 1.0)) : 1.0;
    vec3 crust = vec3(0.09, 0.05, 0.04);
    vec3 hot = mix(vec3(0.95, 0.25, 0.04), vec3(1.0, 0.72, 0.2), melt * melt);
    ALBEDO = mix(crust, hot * 0.6, melt);
    ROUGHNESS = mix(0.9, 0.4, melt);
    EMISSION = hot * melt * cool;
    EMISSION_ENERGY = 2.4 * emission_scale;
}
#endif
