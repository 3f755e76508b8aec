// Common part of every canvas program (a 2D control drawn with a program of its own, marked by
// "render_mode canvas_item;"). The engine assembles one as: version and stage, this file with
// QUIMO_CANVAS_DECLS, the program's own file, this file with QUIMO_CANVAS_MAIN.
// fragment() reads UV (a colour rectangle's runs 0..1 across it), COLOR (vertex colour times the
// control's texture, straight alpha, sRGB) and SCREEN_UV (0..1 over the target, top-left
// origin), and writes COLOR.

#ifdef QUIMO_CANVAS_DECLS
uniform vec2 u_target_size;
vec2 UV;
vec2 SCREEN_UV;
vec4 COLOR;
#endif

#ifdef QUIMO_CANVAS_MAIN
#ifdef VERTEX_STAGE
layout(location = 0) in vec2 a_position;
layout(location = 1) in vec2 a_uv;
layout(location = 2) in vec4 a_color;
out vec2 v_uv;
out vec4 v_color;
out vec2 v_screen;
// Into a target kept top row first (a player view's sampled copy).
uniform bool u_flip_y;
void main() {
    vec2 ndc = a_position / u_target_size * 2.0 - 1.0;
    gl_Position = vec4(ndc.x, u_flip_y ? ndc.y : -ndc.y, 0.0, 1.0);
    v_uv = a_uv;
    v_color = a_color;
    v_screen = a_position / u_target_size;
}
#endif

#ifdef FRAGMENT_STAGE
in vec2 v_uv;
in vec4 v_color;
in vec2 v_screen;
layout(location = 0) out vec4 frag_color;
uniform sampler2D u_texture;
void main() {
    UV = v_uv;
    SCREEN_UV = v_screen;
    COLOR = texture(u_texture, v_uv) * v_color;
    fragment();
    frag_color = COLOR;
}
#endif
#endif
