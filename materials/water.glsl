// Open water under bridges and along coasts: a blue-green surface with moving ripples. A night
// harbour passes up to 32 lamp glints ("wet_lights": world x, z, reach, strength): streaks of warm
// light on the swell, longest toward the viewer. Creeks and puddles give a ripple speed ("wave_speed")
// with their own colours ("deep", "shallow"), ripple strength, roughness and how light the water grows
// toward its banks (across the texture's u).
render_mode blend_mix;
uniform vec4 wet_lights[32];
uniform int wet_light_count;
uniform vec4 deep;
uniform vec4 shallow;
uniform float wave_speed;
uniform float wave_relief;
uniform float surface_roughness;
uniform float shore_strength;

#ifdef FRAGMENT_STAGE
void fragment() {
    vec2 p = WORLD_POSITION.xz;
    float s = wave_speed > 0.0 ? wave_speed / 0.48 : 1.0;
    float w = sin(p.x * 0.8 + TIME * 1.3 * s) * sin(p.y * 0.6 - TIME * 1.1 * s) * 0.5 + 0.5;
    ALBEDO = mix(vec3(0.06, 0.22, 0.28), vec3(0.12, 0.36, 0.4), w);
    if (wave_speed > 0.0) {
        float bank = clamp(abs(UV.x - 0.5) * 2.0, 0.0, 1.0);
        float relief = wave_relief;
        ALBEDO = mix(deep.rgb, shallow.rgb, clamp(mix(0.5, w, relief) * 0.7 + bank * bank * shore_strength * 0.6, 0.0, 1.0));
    }
    vec3 glint = vec3(0.0);
    for (int i = 0; i < min(wet_light_count, 32); ++i) {
        vec4 l = wet_lights[i];
        vec2 d = p - l.xy;
        // Stretched along the view: a reflection runs from the lamp toward the camera.
        vec2 toward = normalize(CAMERA_POSITION.xz - l.xy + vec2(1e-3));
        float along = dot(d, toward);
        float side = length(d - toward * along);
        float reach = max(l.z, 1.0);
        float streak = exp(-side * side / (1.2 + along * 0.08)) * smoothstep(reach, 0.0, abs(along) * (along < 0.0 ? 3.0 : 1.0));
        float ripple = 0.55 + 0.45 * sin(p.y * 2.7 + p.x * 0.9 - TIME * 2.2);
        glint += vec3(1.0, 0.78, 0.45) * streak * ripple * l.w;
    }
    if (wet_light_count > 0) ALBEDO = ALBEDO * 0.45 + glint * 0.9;
    ALPHA = 0.88;
    ROUGHNESS = wave_speed > 0.0 ? surface_roughness : 0.08;
    METALLIC = 0.1;
}
#endif
