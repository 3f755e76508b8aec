// The title character's face: skin with the painted features (mouth, cheeks, freckles) of
// "face_art" laid on from the front. Head frame: metres, +Y up, the face towards +Z.
uniform sampler2D face_art;
uniform vec4 skin;

#ifdef FRAGMENT_STAGE
void fragment() {
    vec3 p = LOCAL_POSITION;
    vec3 col = skin.rgb;
    // The picture spans x -0.2..0.2 and y -0.26..0.14 of the front half.
    vec2 uv = vec2((p.x + 0.2) / 0.4, (0.14 - p.y) / 0.4);
    if (p.z > 0.18 && uv.x > 0.0 && uv.x < 1.0 && uv.y > 0.0 && uv.y < 1.0) {
        vec4 art = texture(face_art, uv);
        col = mix(col, art.rgb, art.a);
    }
    // A little warmth towards the chin and a lighter forehead.
    col *= 0.96 + 0.08 * smoothstep(-0.25, 0.2, p.y);
    ALBEDO = col;
    ROUGHNESS = 0.8;
    SPECULAR = 0.3;
}
#endif
