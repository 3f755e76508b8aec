// The glow inside an item box's bubble: a soft disc in "tint" that always faces the camera and
// breathes at "pulse_speed", lighting the sign from behind.
render_mode blend_add, unshaded, cull_disabled, depth_draw_never;

uniform vec4 tint;
uniform float pulse_speed;

#ifdef VERTEX_STAGE
void vertex() {
    // Turn the quad towards the camera: the view's right and up axes taken into model space.
    mat3 to_model = inverse(mat3(MODEL_MATRIX));
    vec3 right = vec3(VIEW_MATRIX[0][0], VIEW_MATRIX[1][0], VIEW_MATRIX[2][0]);
    vec3 up = vec3(VIEW_MATRIX[0][1], VIEW_MATRIX[1][1], VIEW_MATRIX[2][1]);
    float scale = length(MODEL_MATRIX[0].xyz);
    VERTEX = to_model * (right * VERTEX.x + up * VERTEX.y) * scale;
    NORMAL = to_model * cross(right, up);
}
#endif

#ifdef FRAGMENT_STAGE
void fragment() {
    vec2 p = UV * 2.0 - 1.0;
    float r = length(p);
    float pulse = 0.5 + 0.5 * sin(TIME * pulse_speed * 2.0);
    float glow = pow(max(1.0 - r, 0.0), 1.8) * (0.55 + 0.35 * pulse);
    ALBEDO = tint.rgb;
    ALPHA = clamp(glow, 0.0, 1.0);
}
#endif
