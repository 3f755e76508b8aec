// The paddock's team flags: cloth waving from the pole (UV.x 0 at the pole edge), waves running
// outwards and growing with the distance from the pole; "phase" keeps neighbouring flags apart.
render_mode cull_disabled;
uniform vec4 team_color;
uniform float phase;

#ifdef VERTEX_STAGE
void vertex() {
    float out_x = UV.x;
    float wave = sin(out_x * 5.5 - TIME * 3.2 + phase) * 0.16 + sin(out_x * 9.0 - TIME * 4.7 + phase * 1.3) * 0.05;
    // The plane lies in its local XZ plane before the node stands it upright: Y is across it.
    VERTEX.y += wave * out_x;
}
#endif

#ifdef FRAGMENT_STAGE
void fragment() {
    float fold = sin(UV.x * 5.5 - TIME * 3.2 + phase);
    ALBEDO = team_color.rgb * (0.86 + 0.14 * fold);
    ROUGHNESS = 0.85;
}
#endif
