// fleet_flat for parts seen from both sides (open shells, bowls seen from inside).
render_mode cull_disabled;

#ifdef FRAGMENT_STAGE
void fragment() {
    ALBEDO = COLOR.rgb;
    ROUGHNESS = UV.x;
    METALLIC = UV.y;
}
#endif
