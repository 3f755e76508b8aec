// The domed lens of a modelled lamp: clear glass tinted "tint", glowing once the lights are on
// (per-instance "lamp_power", 1.8 when on; unset it shows only a faint day glint). A lamp's parts
// joined into one surface carry their tints as vertex colours under a white "tint"; those marked
// with UV2.x 1 are light modules and guides and look as fleet_lamp_optic draws them (change the
// two together).
uniform vec4 tint;
uniform float lamp_power;

#ifdef FRAGMENT_STAGE
void fragment() {
    float power = max(lamp_power, 0.0);
    vec3 t = tint.rgb * COLOR.rgb;
    ALBEDO = t * 0.6;
    if (UV2.x > 0.5) {
        ROUGHNESS = 0.2;
        EMISSION = t * (0.08 + power * 1.4);
    } else {
        vec3 n = normalize(NORMAL);
        float fres = pow(1.0 - clamp(dot(n, VIEW_DIR), 0.0, 1.0), 2.0);
        ROUGHNESS = 0.05;
        SPECULAR = 1.0;
        EMISSION = t * (0.06 + 0.15 * fres + power * 0.8);
    }
}
#endif
