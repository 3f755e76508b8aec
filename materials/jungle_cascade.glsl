// Falling water of the jungle waterfall: UV.x runs across a sheet, UV.y from 0 at the lip to 1 at
// the foot. Streaks race down, thin out toward the edges and foam up at the foot.
render_mode blend_mix, cull_disabled, depth_draw_never;

#ifdef FRAGMENT_STAGE
void fragment() {
    float v = UV.y;
    float streak = value_noise(vec2(UV.x * 22.0, v * 3.0 - TIME * 2.6)) * 0.6
                 + value_noise(vec2(UV.x * 47.0, v * 6.0 - TIME * 3.9)) * 0.4;
    float edge = smoothstep(0.0, 0.12, UV.x) * smoothstep(1.0, 0.88, UV.x);
    float foam = smoothstep(0.7, 1.0, v);
    vec3 water = mix(vec3(0.35, 0.62, 0.6), vec3(0.86, 0.95, 0.93), smoothstep(0.45, 0.8, streak));
    ALBEDO = mix(water, vec3(0.93, 0.98, 0.96), foam);
    ALPHA = clamp((0.55 + 0.4 * streak + 0.3 * foam) * edge, 0.0, 0.95);
    ROUGHNESS = 0.2;
}
#endif
