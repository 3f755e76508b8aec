// Boost pads: glowing chevrons running along the strip. UV.x is 0 on the left edge and 1 on the
// right, UV.y metres from the pad's start; "flow" (-1 or +1) sets the direction of the run and
// "pad_length" lets the chevrons fade in at both ends.
render_mode unshaded;
uniform float pad_length;
uniform float flow;

#ifdef FRAGMENT_STAGE
void fragment() {
    float across = abs(UV.x - 0.5) * 2.0;
    float v = UV.y + flow * TIME * 6.0;
    // Chevrons point towards the driving direction (flow -1: towards growing v).
    float chevron = fract((v - flow * across * 1.2) / 2.0);
    float band = smoothstep(0.0, 0.08, chevron) * (1.0 - smoothstep(0.4, 0.5, chevron));
    float ends = smoothstep(0.0, 0.6, UV.y) * smoothstep(0.0, 0.6, pad_length - UV.y);
    float edge = smoothstep(0.86, 0.94, across);
    vec3 base = vec3(0.05, 0.22, 0.45);
    vec3 glow = vec3(0.35, 0.85, 1.0);
    ALBEDO = base + glow * (band * ends * 1.6 + edge * 1.2);
}
#endif
