// The 2D overlay: pixel-space triangles with a texture and a vertex colour (sRGB, straight alpha),
// drawn straight into the finished frame.
#ifdef VERTEX_STAGE
layout(location = 0) in vec2 a_position;
layout(location = 1) in vec2 a_uv;
layout(location = 2) in vec4 a_color;
uniform vec2 u_target_size;
out vec2 v_uv;
out vec4 v_color;
void main() {
    vec2 ndc = a_position / u_target_size * 2.0 - 1.0;
    gl_Position = vec4(ndc.x, -ndc.y, 0.0, 1.0);
    v_uv = a_uv;
    v_color = a_color;
}
#endif

#ifdef FRAGMENT_STAGE
in vec2 v_uv;
in vec4 v_color;
layout(location = 0) out vec4 frag_color;
uniform sampler2D u_texture;
void main() {
    frag_color = texture(u_texture, v_uv) * v_color;
}
#endif
