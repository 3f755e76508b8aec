// The visible beam of a spotlight: an open cone, glowing in the light's "color" with "strength"
// (0..1) as its density. Brightest along the middle of the beam as seen from the camera and near
// the lamp, it thins out towards its far end and its edges, so the cone never shows a hard rim.
// The cone's mesh runs along its own Y, the narrow end (the lamp) at +Y.
render_mode blend_add, unshaded, cull_disabled, depth_draw_never;
uniform vec4 color;
uniform float strength;
uniform float half_length = 10.0;

#ifdef FRAGMENT_STAGE
void fragment() {
    float t = clamp((half_length - LOCAL_POSITION.y) / (2.0 * half_length), 0.0, 1.0);  // 0 lamp, 1 end
    float along = smoothstep(0.0, 0.06, t) * pow(1.0 - t, 1.4);
    float facing = abs(dot(normalize(NORMAL), VIEW_DIR));
    float core = facing * facing;
    float s = clamp(strength, 0.0, 1.0);
    ALBEDO = color.rgb;
    ALPHA = s * along * core * 1.6;
}
#endif
