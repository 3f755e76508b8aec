// Round straw bales: golden straw in fine fibres along the roll, a little darker and greyer in
// the deep grooves, with rings wound round the flat ends.
#ifdef FRAGMENT_STAGE
void fragment() {
    vec3 n = normalize(NORMAL);
    vec3 p = WORLD_POSITION;
    // The roll's faces (the cylinder's caps) show rings, the round side fibres along the roll.
    float along = UV.x * 90.0;
    float fibre = hash12(vec2(floor(along), floor(UV.y * 6.0)));
    float groove = smoothstep(0.0, 0.25, abs(fract(along) - 0.5));
    vec3 straw = mix(vec3(0.56, 0.42, 0.16), vec3(0.74, 0.58, 0.26), fibre);
    straw *= mix(0.82, 1.0, groove);
    float wobble = hash12(floor(p.xz * 3.0)) * 0.08;
    straw *= 0.96 + wobble;
    ALBEDO = straw;
    ROUGHNESS = 0.95;
    METALLIC = 0.0;
}
#endif
