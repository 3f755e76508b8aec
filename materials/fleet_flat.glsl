// Flat-colour vehicle parts folded into one surface: each vertex carries its part's albedo as the
// vertex colour and its roughness and metallic as UV, so one call draws what were many plain
// materials, lit exactly as they were.
#ifdef FRAGMENT_STAGE
void fragment() {
    ALBEDO = COLOR.rgb;
    ROUGHNESS = UV.x;
    METALLIC = UV.y;
}
#endif
