// Final pass: exposure, tone mapping, glow and the sRGB encoding of the frame. The engine builds
// it for the frame's tone mapper (TONEMAP), glow (GLOW_ON) and edge filter (EDGE_FILTER, for a
// picture drawn with one sample where it wanted several): the rasteriser would run every branch
// for every pixel.
#ifndef TONEMAP
#define TONEMAP 0
#endif
#ifdef VERTEX_STAGE
out vec2 v_uv;
// A player view's picture goes straight into its sampled copy, top row first.
uniform bool u_flip_y;
void main() {
    v_uv = full_screen_corner(0.0) * 0.5 + 0.5;
    if (u_flip_y) gl_Position.y = -gl_Position.y;
}
#endif

#ifdef FRAGMENT_STAGE
in vec2 v_uv;
layout(location = 0) out vec4 frag_color;
uniform sampler2D u_color;
uniform sampler2D u_glow;
uniform float u_glow_intensity;
uniform float u_exposure;
uniform float u_white;

// The picture is as large as the target and sampled without filtering: each pixel reads its own
// texel (a software rasteriser gathers a nearest sample more cheaply than a texelFetch, and the
// clamp at the borders comes with the sampler).
#ifdef EDGE_FILTER
uniform float u_edge_amount;  // 1 filters, 0 leaves the picture as it is
float edge_luma(vec3 c) {
    float l = dot(c, vec3(0.299, 0.587, 0.114));
    return l / (1.0 + l);
}
// Where the picture steps sharply between neighbours (a polygon's edge), the pixel is blended
// half-way with its two neighbours across the step: a one-pixel ramp instead of a stair, from
// five reads. Soft gradients and flat areas stay as they are.
vec4 filtered() {
    vec4 m = texture(u_color, v_uv);
    vec4 n = textureOffset(u_color, v_uv, ivec2(0, 1));
    vec4 s = textureOffset(u_color, v_uv, ivec2(0, -1));
    vec4 e = textureOffset(u_color, v_uv, ivec2(1, 0));
    vec4 w = textureOffset(u_color, v_uv, ivec2(-1, 0));
    float lm = edge_luma(m.rgb) + m.a * 0.25, ln = edge_luma(n.rgb) + n.a * 0.25;
    float ls = edge_luma(s.rgb) + s.a * 0.25, le = edge_luma(e.rgb) + e.a * 0.25;
    float lw = edge_luma(w.rgb) + w.a * 0.25;
    float hi = max(lm, max(max(ln, ls), max(le, lw)));
    float lo = min(lm, min(min(ln, ls), min(le, lw)));
    float threshold = max(0.03, hi * 0.125);
    float amount = 0.5 * smoothstep(threshold, threshold * 2.0, hi - lo) * u_edge_amount;
    // A step between the rows above and below is a horizontal edge: blend across it, up and down.
    bool horizontal = abs(ln + ls - 2.0 * lm) >= abs(le + lw - 2.0 * lm);
    vec4 across = horizontal ? (n + s) * 0.5 : (e + w) * 0.5;
    return mix(m, across, amount);
}
#endif

vec3 filmic(vec3 x) {
    const float A = 0.15, B = 0.50, C = 0.10, D = 0.20, E = 0.02, F = 0.30;
    return ((x * (A * x + C * B) + D * E) / (x * (A * x + B) + D * F)) - E / F;
}

vec3 aces(vec3 x) {
    return clamp((x * (2.51 * x + 0.03)) / (x * (2.43 * x + 0.59) + 0.14), 0.0, 1.0);
}

void main() {
#ifdef EDGE_FILTER
    vec4 src = filtered();
#else
    vec4 src = texture(u_color, v_uv);
#endif
    vec3 c = src.rgb;
#ifdef GLOW_ON
    c += texture(u_glow, v_uv).rgb * u_glow_intensity;
#endif
    c *= u_exposure;
    float w = max(u_white, 0.001);
    // 0 linear, 1 Reinhard, 2 filmic, 3 ACES
#if TONEMAP == 1
    c = c / (1.0 + c) * (1.0 + w) / w;
#elif TONEMAP == 2
    c = filmic(c * 2.0) / filmic(vec3(w * 2.0 + 9.2));
#elif TONEMAP == 3
    c = aces(c / max(w, 1.0) * 0.8);
#endif
    c = clamp(c, 0.0, 1.0);
    // sRGB: above the linear toe, 1.055 c^(1/2.4) - 0.055 as a sum of c's square, fourth and
    // eighth roots (within 0.02 of a level in 8 bits; three square roots cost less than a pow).
    vec3 r2 = sqrt(c), r4 = sqrt(r2), r8 = sqrt(r4);
    vec3 curve = 0.6423625 * r2 + 0.7121167 * r4 - 0.3368732 * r8 - 0.0175629 * c;
    c = mix(c * 12.92, curve, step(vec3(0.0031308), c));
    frag_color = vec4(c, src.a);
}
#endif
