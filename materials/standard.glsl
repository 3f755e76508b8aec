// The standard material: albedo colour and texture, vertex colour, roughness, metallic, emission,
// clear coat, rim light and a normal map. Its features are switched by the engine's defines; with
// SWITCHED, some are bits of u_switched instead (1 albedo texture, 2 vertex colour, 4 emission,
// 1024 additive), one program for materials that differ only in them.
uniform vec4 u_albedo;
uniform sampler2D u_albedo_tex;
uniform float u_roughness;
uniform float u_metallic;
uniform float u_specular;
uniform vec3 u_emission;
uniform float u_emission_energy;
uniform sampler2D u_emission_tex;
uniform sampler2D u_normal_tex;
uniform float u_normal_scale;
uniform vec3 u_uv1_scale;
uniform vec3 u_uv1_offset;
uniform vec4 u_coat_rim;  // clear coat, its roughness, rim, rim tint

#if defined(COAT_RIM) && defined(FRAGMENT_STAGE)
vec3 linear_to_srgb(vec3 c) {
    c = max(c, vec3(0.0));
    return mix(c * 12.92, 1.055 * pow(c, vec3(1.0 / 2.4)) - 0.055, step(vec3(0.0031308), c));
}

// What the clear coat and the rim add to the lit colour (linear): a second, sharper highlight of
// the sun with its own Fresnel rise and a faint sky reflection, and light grazing the outline.
vec3 coat_and_rim(vec3 albedo, vec3 n, vec3 v, float roughness) {
    float coat = u_coat_rim.x, rim = u_coat_rim.z;
    float nv = max(dot(n, v), 0.0);
    vec3 added = vec3(0.0);
    float edge = pow(1.0 - nv, 5.0);
    added += u_ambient_sky * coat * 0.25 * (0.04 + 0.96 * edge);
    vec3 rim_color = mix(vec3(1.0), albedo, u_coat_rim.w);
    float wrap = pow(1.0 - nv, max((1.0 - roughness) * 16.0, 1.0));
    added += u_ambient_sky * rim * wrap * rim_color;
    if (u_has_sun) {
        vec3 l = -u_sun_dir;
        float ndl = max(dot(n, l), 0.0);
        float lit = sun_shadow(WORLD_POSITION, n);
        vec3 h = normalize(l + v);
        float shininess = exp2(11.0 * (1.0 - clamp(u_coat_rim.y, 0.02, 1.0)) + 1.0);
        float highlight = pow(max(dot(n, h), 0.0), shininess) * (shininess + 8.0) / (8.0 * PI);
        float fresnel = 0.04 + 0.96 * pow(1.0 - max(dot(v, h), 0.0), 5.0);
        added += u_sun_color * (coat * 0.25 * fresnel * highlight * ndl * u_sun_specular * 2.0 + rim * wrap * rim_color) * lit;
    }
    return added;
}
#endif

void fragment() {
    vec2 uv = UV * u_uv1_scale.xy + u_uv1_offset.xy;
    vec4 a = u_albedo;
#if defined(ALBEDO_TEXTURE) || defined(SWITCHED)
    a *= texture(u_albedo_tex, uv);  // white where the material has none
#endif
#ifdef VERTEX_COLOR_ALBEDO
    a *= COLOR;
#elif defined(SWITCHED)
    a *= (u_switched & 2) != 0 ? COLOR : vec4(1.0);
#endif
    ALBEDO = a.rgb;
    ALPHA = a.a;
    ROUGHNESS = u_roughness;
    METALLIC = u_metallic;
    SPECULAR = u_specular;
#ifdef EMISSION_ON
    vec3 e = u_emission;
#ifdef EMISSION_TEXTURE
    e *= texture(u_emission_tex, uv).rgb;
#endif
    EMISSION = e;
    EMISSION_ENERGY = u_emission_energy;
#elif defined(SWITCHED)
    EMISSION = (u_switched & 4) != 0 ? u_emission : vec3(0.0);
    EMISSION_ENERGY = (u_switched & 4) != 0 ? u_emission_energy : 1.0;
#endif
#if defined(NORMAL_MAP) && defined(FRAGMENT_STAGE)
    vec3 nm = texture(u_normal_tex, uv).xyz * 2.0 - 1.0;
    nm.xy *= u_normal_scale;
    NORMAL = normalize(TANGENT_WORLD * nm.x + BINORMAL_WORLD * nm.y + NORMAL * max(nm.z, 0.0));
#endif
#if defined(COAT_RIM) && defined(FRAGMENT_STAGE) && !defined(UNSHADED)
    // Carried in the emission, which the lighting adds after the lit colour.
    vec3 glow = srgb_to_linear(EMISSION) * EMISSION_ENERGY;
    glow += coat_and_rim(srgb_to_linear(a.rgb), normalize(NORMAL), VIEW_DIR, u_roughness);
    EMISSION = linear_to_srgb(glow);
    EMISSION_ENERGY = 1.0;
#endif
}
