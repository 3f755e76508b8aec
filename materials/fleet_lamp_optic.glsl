// The light modules and light guides behind a modelled lamp's lens: "tint" coloured, bright once
// the lights are on (per-instance "lamp_power", 1.8 when on). Parts joined into one surface carry
// their tints as vertex colours under a white "tint".
uniform vec4 tint;
uniform float lamp_power;

#ifdef FRAGMENT_STAGE
void fragment() {
    float power = max(lamp_power, 0.0);
    vec3 t = tint.rgb * COLOR.rgb;
    ALBEDO = t * 0.6;
    ROUGHNESS = 0.2;
    EMISSION = t * (0.08 + power * 1.4);
}
#endif
