// Hover craft engine core and ring: dark metal that glows in "glow_tint" as "thrust" (0..1, per
// instance) rises, with a faint idle glimmer.
render_mode unshaded;
uniform vec4 glow_tint;
uniform float thrust;

#ifdef FRAGMENT_STAGE
void fragment() {
    float t = clamp(thrust, 0.0, 1.0);
    vec3 tint = length(glow_tint.rgb) > 0.0 ? glow_tint.rgb : vec3(0.3, 0.85, 0.95);
    ALBEDO = mix(vec3(0.05, 0.08, 0.1), tint, 0.15 + 0.85 * t) * (0.5 + 1.3 * t);
}
#endif
