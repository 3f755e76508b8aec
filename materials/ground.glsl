// Off-road ground (grass, sand, mud): two colours mixed by a soft world-position pattern, with an
// optional detail texture from the texture library ("detail_tex", set when the track is textured)
// and "ripples", a wet shine in the low parts.
uniform vec4 color_a;
uniform vec4 color_b;
uniform float ripples;
uniform sampler2D detail_tex;
uniform float detail_mean;
uniform float detail_scale;
uniform float detail_strength;

#ifdef FRAGMENT_STAGE
void fragment() {
    vec2 p = WORLD_POSITION.xz;
    float k = 0.5 + 0.25 * sin(p.x * 0.37 + sin(p.y * 0.21) * 2.0) + 0.25 * sin(p.y * 0.53 + p.x * 0.11);
    vec3 col = mix(color_a.rgb, color_b.rgb, clamp(k, 0.0, 1.0));
    if (detail_scale > 0.0) {
        vec3 t = texture(detail_tex, p * detail_scale).rgb;
        col *= mix(vec3(1.0), t / max(detail_mean, 0.05), clamp(detail_strength, 0.0, 1.0));
    }
    float wet = ripples * (1.0 - clamp(k, 0.0, 1.0));
    ALBEDO = col * (1.0 - 0.3 * wet);
    ROUGHNESS = mix(0.95, 0.25, clamp(wet * 4.0, 0.0, 1.0));
}
#endif
