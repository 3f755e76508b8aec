// An item box's soap bubble: a clear skin tinted "tint", brightest at its outline, with swirling
// rainbow bands that drift over it at "pulse_speed" and a soft white highlight up on one side.
render_mode blend_mix, unshaded, cull_disabled, depth_draw_never;

uniform vec4 tint;
uniform float pulse_speed;

#ifdef FRAGMENT_STAGE
void fragment() {
    vec3 n = normalize(NORMAL);
    float facing = abs(dot(n, VIEW_DIR));
    float rim = pow(1.0 - facing, 2.2);
    vec3 d = normalize(LOCAL_POSITION + vec3(1e-5));
    // Thin-film colours: a slow swirl of hue bands over the skin.
    float swirl = d.y * 2.3 + sin(atan(d.z, d.x) * 2.0 + TIME * pulse_speed * 0.6) * 0.35 + TIME * pulse_speed * 0.25;
    vec3 film = 0.5 + 0.5 * cos(6.2831 * (swirl + vec3(0.0, 0.33, 0.67)));
    float pulse = 0.5 + 0.5 * sin(TIME * pulse_speed * 2.0);
    vec3 base = tint.rgb;
    vec3 col = mix(base, film, 0.22 * rim) + vec3(0.12) * rim;
    // The window highlight: a bright spot up and to the left.
    float spot = smoothstep(0.86, 0.97, dot(d, normalize(vec3(-0.45, 0.7, 0.55))));
    float back = FRONT_FACING ? 1.0 : 0.5;
    ALBEDO = mix(col, vec3(1.0), spot);
    ALPHA = clamp(back * (0.16 + rim * (0.7 + 0.15 * pulse)) + spot * 0.75, 0.0, 1.0);
}
#endif
