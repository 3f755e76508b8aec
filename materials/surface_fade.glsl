// Soft-edged ground patches (paving, plazas): the tinted texture placed by world position at
// "tex_scale" repeats per metre, faded out by the vertex colour's alpha towards the patch edges.
// "tex_mean" (optional) normalises the texture's brightness; "tex_strength" (optional, 0.85 when
// unset) is how much of the texture shows; with "use_vertex_color" the vertex colour tints too.
render_mode blend_mix, depth_draw_never;
uniform vec4 tint;
uniform sampler2D tex;
uniform sampler2D tex_normal;
uniform float tex_scale;
uniform float normal_strength;
uniform float tex_mean;
uniform float tex_strength;
uniform bool use_vertex_color;

#ifdef FRAGMENT_STAGE
void fragment() {
    vec3 n = normalize(NORMAL);
    vec2 p = WORLD_POSITION.xz * max(tex_scale, 1e-3);
    vec3 t = texture(tex, p).rgb;
    float mean = tex_mean > 0.0 ? tex_mean : max(dot(textureLod(tex, vec2(0.5), 12.0).rgb, vec3(0.2126, 0.7152, 0.0722)), 0.05);
    vec3 base = use_vertex_color ? tint.rgb * COLOR.rgb : tint.rgb;
    vec3 col = base * mix(vec3(1.0), t / mean, tex_strength > 0.0 ? tex_strength : 0.85);
    if (normal_strength > 0.0) {
        vec3 nt = texture(tex_normal, p).xyz * 2.0 - 1.0;
        n = normalize(n + vec3(nt.x, 0.0, -nt.y) * normal_strength * 0.6);
    }
    ALBEDO = col;
    ALPHA = tint.a * COLOR.a;
    ROUGHNESS = 0.9;
    NORMAL = n;
}
#endif
