// Final pass: exposure, tone mapping, glow and the sRGB encoding of the frame. The engine builds
// it for the frame's tone mapper (TONEMAP) and glow (GLOW_ON): the rasteriser would run every
// branch for every pixel.
#ifndef TONEMAP
#define TONEMAP 0
#endif
#ifdef VERTEX_STAGE
out vec2 v_uv;
void main() { v_uv = full_screen_corner(0.0) * 0.5 + 0.5; }
#endif

#ifdef FRAGMENT_STAGE
in vec2 v_uv;
layout(location = 0) out vec4 frag_color;
uniform sampler2D u_color;
uniform sampler2D u_glow;
uniform float u_glow_intensity;
uniform float u_exposure;
uniform float u_white;

vec3 filmic(vec3 x) {
    const float A = 0.15, B = 0.50, C = 0.10, D = 0.20, E = 0.02, F = 0.30;
    return ((x * (A * x + C * B) + D * E) / (x * (A * x + B) + D * F)) - E / F;
}

vec3 aces(vec3 x) {
    return clamp((x * (2.51 * x + 0.03)) / (x * (2.43 * x + 0.59) + 0.14), 0.0, 1.0);
}

void main() {
    vec4 src = texture(u_color, v_uv);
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
    c = mix(c * 12.92, 1.055 * pow(c, vec3(1.0 / 2.4)) - 0.055, step(vec3(0.0031308), c));
    frag_color = vec4(c, src.a);
}
#endif
