// The title character drawn in one call per mesh: each vertex says which of the figure's looks it
// wears (UV2.x): 0 a plain colour (vertex colour as albedo, UV as roughness and metallic),
// 1 the same seen from both sides, 2 the hoodie's cloth, 3 the face, 4 the hood. Cloth is laid out
// in the figure's frame, face and hood in the head's (each mesh's own frame; a head joined into the
// body's mesh sits at "head_origin" in it). Drawn without
// culling: parts that were one-sided drop their back faces here. The looks are those of
// quimo_clothes, quimo_face and quimo_hood (the figure as built, before packing; the shader files
// have no includes): change them together.
render_mode cull_disabled;
uniform vec4 jacket;
uniform vec4 lime;
uniform sampler2D face_art;
uniform vec4 skin;
uniform sampler2D dino;
uniform vec3 head_origin;

#ifdef FRAGMENT_STAGE
void fragment() {
    float part = UV2.x;
    bool two_sided = (part > 0.5 && part < 1.5) || part > 3.5;
    if (!two_sided && !FRONT_FACING) discard;
    vec3 p = LOCAL_POSITION;
    if (part > 2.5) p -= head_origin;
    if (part < 1.5) {
        ALBEDO = COLOR.rgb;
        ROUGHNESS = UV.x;
        METALLIC = UV.y;
    } else if (part < 2.5) {
        float band = step(0.7, p.y) * step(p.y, 0.74) * step(-0.12, p.z) * step(abs(p.x), 0.2);
        float cuff = step(0.37, p.z) * step(0.55, p.y);
        float zip = step(abs(p.x), 0.012) * step(-0.05, p.z) * step(0.5, p.y) * step(p.y, 0.86);
        float shoulder = step(0.7, p.y) * step(0.19, abs(p.x)) * step(abs(p.x), 0.215);
        ALBEDO = mix(jacket.rgb, lime.rgb, max(max(band, cuff), max(zip, shoulder)));
        ROUGHNESS = 0.88;
        SPECULAR = 0.25;
    } else if (part < 3.5) {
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
    } else {
        // Navy cloth with a lime lining, green spikes along the crown and the "dino" picture on
        // both sides, its head to the front.
        vec3 col = vec3(0.125, 0.231, 0.408);
        if (!FRONT_FACING) {
            col = vec3(0.64, 0.85, 0.18) * 0.8;
        } else {
            float ridge = abs(p.x);
            float tooth = abs(fract(p.z * 9.0) - 0.5) * 2.0;
            if (p.y > 0.22 && ridge < 0.035 + 0.03 * tooth) col = vec3(0.31, 0.68, 0.29);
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
}
#endif
