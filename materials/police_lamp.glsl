// Vehicle lamps: the lens picture, faintly lit by day and glowing once the vehicle's lights are on
// (per-instance "lamp_power", 1.8 when on). Rear lamps glow red, front lamps warm white.
uniform sampler2D lens;
uniform bool rear_lamp;
// Mirrors the picture for the lamp on the other side.
uniform bool flip_lens;
uniform float lamp_power;
// A vehicle's head and tail lamps joined into one surface: vertices with UV2.x = 1 are rear lamps
// and show "rear_lens"; a mirrored lens is written into the UVs.
uniform bool joined_lamps;
uniform sampler2D rear_lens;

#ifdef FRAGMENT_STAGE
void fragment() {
    vec2 uv = flip_lens ? vec2(1.0 - UV.x, UV.y) : UV;
    bool rear = rear_lamp;
    vec4 l;
    if (joined_lamps) {
        float back = step(0.5, UV2.x);
        // Both pictures are read so that the mip level comes from the same derivatives.
        l = mix(texture(lens, uv), texture(rear_lens, uv), back);
        rear = back > 0.5;
    } else {
        l = texture(lens, uv);
    }
    if (l.a < 0.35) discard;
    vec3 glow_col = rear ? vec3(1.0, 0.12, 0.08) : vec3(1.0, 0.95, 0.82);
    float lum = dot(l.rgb, vec3(0.2126, 0.7152, 0.0722));
    ALBEDO = l.rgb;
    ROUGHNESS = 0.15;
    SPECULAR = 0.8;
    float power = max(lamp_power, 0.0);
    EMISSION = mix(l.rgb, glow_col * (0.4 + lum), 0.6) * (0.04 + power * 0.9);
    EMISSION_ENERGY = 1.0;
}
#endif
