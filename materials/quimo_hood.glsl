// The hood of the title character's hoodie: navy cloth with a lime lining, a row of green
// dinosaur spikes over the crown and the "dino" picture on both sides, its head to the front.
// Head frame: metres, +Y up, the face towards +Z.
render_mode cull_disabled;
uniform sampler2D dino;

#ifdef FRAGMENT_STAGE
void fragment() {
    vec3 p = LOCAL_POSITION;
    vec3 navy = vec3(0.125, 0.231, 0.408);
    vec3 col = navy;
    if (!FRONT_FACING) {
        col = vec3(0.64, 0.85, 0.18) * 0.8;
    } else {
        // Spikes: a zigzag band along the crown from the brow to the back.
        float ridge = abs(p.x);
        float tooth = abs(fract(p.z * 9.0) - 0.5) * 2.0;
        if (p.y > 0.22 && ridge < 0.035 + 0.03 * tooth) col = vec3(0.31, 0.68, 0.29);
        // The picture on each side.
        if (abs(p.x) > 0.16) {
            vec2 uv = vec2((p.z + 0.25) / 0.4, (0.3 - p.y) / 0.25);
            if (uv.x > 0.0 && uv.x < 1.0 && uv.y > 0.0 && uv.y < 1.0) {
                vec4 d = texture(dino, uv);
                col = mix(col, d.rgb, d.a);
            }
        }
    }
    ALBEDO = col;
    ROUGHNESS = 0.9;
    SPECULAR = 0.2;
}
#endif
