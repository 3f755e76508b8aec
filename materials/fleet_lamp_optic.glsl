// The light modules and light guides behind a modelled lamp's lens: "tint" coloured, bright once
// the lights are on (per-instance "lamp_power", 1.8 when on). Joined into a lamp's lens surface
// they are drawn by fleet_lens with this look (change the two together).
uniform vec4 tint;
uniform float lamp_power;

#ifdef FRAGMENT_STAGE
void fragment() {
    float power = max(lamp_power, 0.0);
    ALBEDO = tint.rgb * 0.6;
    ROUGHNESS = 0.2;
    EMISSION = tint.rgb * (0.08 + power * 1.4);
}
#endif
