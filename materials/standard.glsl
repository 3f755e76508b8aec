// The standard material: albedo colour and texture, vertex colour, roughness, metallic, emission
// and a normal map. Its features are switched by the engine's defines.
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

void fragment() {
    vec2 uv = UV * u_uv1_scale.xy + u_uv1_offset.xy;
    vec4 a = u_albedo;
#ifdef ALBEDO_TEXTURE
    a *= texture(u_albedo_tex, uv);
#endif
#ifdef VERTEX_COLOR_ALBEDO
    a *= COLOR;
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
#endif
#if defined(NORMAL_MAP) && defined(FRAGMENT_STAGE)
    vec3 nm = texture(u_normal_tex, uv).xyz * 2.0 - 1.0;
    nm.xy *= u_normal_scale;
    NORMAL = normalize(TANGENT_WORLD * nm.x + BINORMAL_WORLD * nm.y + NORMAL * max(nm.z, 0.0));
#endif
}
