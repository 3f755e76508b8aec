// The rainbow road's glowing bands, across the surface (UV.x) and drifting along it.
render_mode unshaded;

#ifdef FRAGMENT_STAGE
void fragment() {
    float h = fract(UV.x * 0.08 + UV.y * 0.02 - TIME * 0.1);
    vec3 c = clamp(abs(fract(h + vec3(0.0, 2.0 / 3.0, 1.0 / 3.0)) * 6.0 - 3.0) - 1.0, 0.0, 1.0);
    ALBEDO = mix(vec3(1.0), c, 0.85) * 1.2;
}
#endif
