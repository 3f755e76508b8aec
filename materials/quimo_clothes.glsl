// The title character's hoodie: "jacket" cloth with "lime" accents (a chest band, the cuffs and
// the zip). Figure frame: metres, +Y up, facing +Z, the hips 0.47 above the origin.
uniform vec4 jacket;
uniform vec4 lime;

#ifdef FRAGMENT_STAGE
void fragment() {
    vec3 p = LOCAL_POSITION;
    float band = step(0.7, p.y) * step(p.y, 0.74) * step(-0.12, p.z) * step(abs(p.x), 0.2);
    float cuff = step(0.37, p.z) * step(0.55, p.y);
    float zip = step(abs(p.x), 0.012) * step(-0.05, p.z) * step(0.5, p.y) * step(p.y, 0.86);
    float shoulder = step(0.7, p.y) * step(0.19, abs(p.x)) * step(abs(p.x), 0.215);
    vec3 col = mix(jacket.rgb, lime.rgb, max(max(band, cuff), max(zip, shoulder)));
    ALBEDO = col;
    ROUGHNESS = 0.88;
    SPECULAR = 0.25;
}
#endif
