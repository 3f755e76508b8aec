// A visible shaft of light, glowing in "color" with "strength" (0..1) as its density.
// On a cone (a spotlight's beam, the mesh along its own Y with the narrow lamp end at +Y): brightest
// along the middle as seen from the camera and near the lamp, thinning towards the far end and the
// edges, so the cone never shows a hard rim. On a quad ("quad" set; daylight through a skylight):
// brightest in its middle, fading to its sides and ends, with slow drifting motes.
render_mode blend_add, unshaded, cull_disabled, depth_draw_never;
uniform vec4 color;
uniform float strength;
uniform float half_length = 10.0;
uniform bool quad = false;

#ifdef FRAGMENT_STAGE
void fragment() {
    float s = clamp(strength, 0.0, 1.0);
    ALBEDO = color.rgb;
    if (quad) {
        float across = 1.0 - abs(UV.x * 2.0 - 1.0);
        float ends = smoothstep(0.0, 0.25, UV.y) * smoothstep(1.0, 0.7, UV.y);
        float motes = 0.8 + 0.2 * value_noise(vec2(UV.x * 9.0, UV.y * 14.0 - TIME * 0.3));
        ALBEDO = color.rgb * across * across * ends * motes * s * 4.0;
        return;
    }
    float t = clamp((half_length - LOCAL_POSITION.y) / (2.0 * half_length), 0.0, 1.0);  // 0 lamp, 1 end
    float along = smoothstep(0.0, 0.06, t) * pow(1.0 - t, 1.4);
    float facing = abs(dot(normalize(NORMAL), VIEW_DIR));
    float core = facing * facing;
    ALPHA = s * along * core * 1.6;
}
#endif
