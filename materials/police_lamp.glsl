// Vehicle lamps: the lens picture, faintly lit by day and glowing once the vehicle's lights are on
// (per-instance "lamp_power", 1.8 when on). Rear lamps glow red, front lamps warm white.
uniform sampler2D lens;
uniform bool rear_lamp;
// Mirrors the picture for the lamp on the other side.
uniform bool flip_lens;
uniform float lamp_power;

#ifdef FRAGMENT_STAGE
void fragment() {
    vec4 l = texture(lens, flip_lens ? vec2(1.0 - UV.x, UV.y) : UV);
    if (l.a < 0.35) discard;
    vec3 glow_col = rear_lamp ? vec3(1.0, 0.12, 0.08) : vec3(1.0, 0.95, 0.82);
    float lum = dot(l.rgb, vec3(0.2126, 0.7152, 0.0722));
    ALBEDO = l.rgb;
    ROUGHNESS = 0.15;
    SPECULAR = 0.8;
    float power = max(lamp_power, 0.0);
    EMISSION = mix(l.rgb, glow_col * (0.4 + lum), 0.6) * (0.04 + power * 0.9);
    EMISSION_ENERGY = 1.0;
}
#endif
