// Glow: bright parts cut at a threshold on the way down, then blurred in two directions.
#ifdef VERTEX_STAGE
out vec2 v_uv;
void main() { v_uv = full_screen_corner(0.0) * 0.5 + 0.5; }
#endif

#ifdef FRAGMENT_STAGE
in vec2 v_uv;
layout(location = 0) out vec4 frag_color;
uniform sampler2D u_source;
uniform vec2 u_texel;
uniform bool u_threshold_pass;
uniform float u_threshold;
uniform float u_bloom;
uniform float u_strength;
uniform vec2 u_direction;

void main() {
    if (u_threshold_pass) {
        vec3 c = vec3(0.0);
        for (int y = -1; y <= 1; ++y)
            for (int x = -1; x <= 1; ++x) c += texture(u_source, v_uv + vec2(x, y) * u_texel).rgb;
        c /= 9.0;
        float l = max(c.r, max(c.g, c.b));
        vec3 bright = c * max(l - u_threshold, 0.0) / max(l, 1e-4);
        frag_color = vec4(bright + c * u_bloom, 1.0);
        return;
    }
    const float w[5] = float[](0.227027, 0.1945946, 0.1216216, 0.054054, 0.016216);
    vec3 c = texture(u_source, v_uv).rgb * w[0];
    for (int i = 1; i < 5; ++i) {
        vec2 o = u_direction * u_texel * float(i) * u_strength * 1.5;
        c += texture(u_source, v_uv + o).rgb * w[i];
        c += texture(u_source, v_uv - o).rgb * w[i];
    }
    frag_color = vec4(c, 1.0);
}
#endif
