// Open water under bridges and along coasts: a surface with moving ripples between its "deep" and
// "shallow" colours (a blue-green pair unless the water sets its own, as a moat or a harbour does).
// A night harbour passes up to 32 lamp glints ("wet_lights": world x, z, reach, strength): streaks of
// warm light on the swell, longest toward the viewer. Creeks and puddles also give a ripple speed
// ("wave_speed"), ripple strength, roughness and how light the water grows toward its banks (across
// the texture's u). A cave lake ("cave_life") takes its own deep and
// shallow tones and shows manta rays gliding to and fro between two points ("cave_ray_centers":
// x, z of each; "cave_ray_axes": the lake's across axis at each).
render_mode blend_mix;
uniform vec4 wet_lights[32];
uniform vec4 deep = vec4(0.06, 0.22, 0.28, 1.0);
uniform vec4 shallow = vec4(0.12, 0.36, 0.4, 1.0);
uniform float wave_speed;
uniform float wave_relief;
uniform float surface_roughness;
uniform float shore_strength;
// Without glints the loop goes: a software rasterizer runs a loop's body at least once.
switches cave_life, wet_light_count;
#ifdef wet_light_count_off
const int wet_light_count = 0;
#else
uniform int wet_light_count;
#endif
#ifdef cave_life_off
const bool cave_life = false;
#else
uniform bool cave_life;
#endif
uniform float surface_specular;
uniform vec4 cave_ray_centers;
uniform vec4 cave_ray_axes;

#ifdef FRAGMENT_STAGE
// A ray's dark diamond with swept wing tips, in its own frame (x across, y forward).
float water_ray(vec2 q, float flap) {
    q.x = abs(q.x);
    float wing = 1.0 - q.x / 2.1;
    float body = step(abs(q.y + 0.25 * q.x * q.x * (0.6 + flap)), 0.9 * max(wing, 0.0));
    float tail = step(abs(q.x), 0.05) * step(-3.2, q.y) * step(q.y, -0.6);
    return max(body * step(q.x, 2.1), tail);
}

// The cave lake's colour at p: deep away from the road, rays as soft shadows gliding between the
// inlet and the outlet.
vec3 cave_lake(vec2 p) {
    float w = sin(p.x * 0.9 + TIME * 1.1) * sin(p.y * 0.7 - TIME * 0.9) * 0.5 + 0.5;
    vec2 ci = cave_ray_centers.xy, co = cave_ray_centers.zw;
    vec2 mid = (ci + co) * 0.5;
    vec2 axis = normalize(cave_ray_axes.xy + cave_ray_axes.zw + vec2(1e-4));
    float out_from_road = clamp(dot(p - mid, axis) * 0.06 + 0.6, 0.0, 1.0);
    vec3 col = mix(shallow.rgb, deep.rgb, out_from_road * 0.8 + 0.2 * w);
    float shade = 0.0;
    for (int i = 0; i < 3; ++i) {
        float k = float(i);
        float phase = fract(TIME * 0.035 + k * 0.33);
        float there = 0.5 - 0.5 * cos(phase * 6.2831853);
        vec2 a = mix(cave_ray_axes.xy, cave_ray_axes.zw, there);
        vec2 c = mix(ci, co, there) + a * (sin(TIME * 0.3 + k * 2.1) * 3.0 + (k - 1.0) * 3.5);
        vec2 fwd = normalize((co - ci) * (phase < 0.5 ? 1.0 : -1.0) + vec2(1e-4));
        vec2 side = vec2(fwd.y, -fwd.x);
        vec2 d = p - c;
        vec2 q = vec2(dot(d, side), dot(d, fwd)) / 1.4;
        shade = max(shade, water_ray(q, sin(TIME * 2.4 + k)));
    }
    col = mix(col, col * 0.25, shade * 0.75);
    return col + vec3(0.05, 0.12, 0.12) * smoothstep(0.75, 1.0, w) * wave_relief;
}

void fragment() {
    vec2 p = WORLD_POSITION.xz;
    if (cave_life) {
        ALBEDO = cave_lake(p);
        ALPHA = 0.92;
        ROUGHNESS = surface_roughness;
        SPECULAR = surface_specular;
        METALLIC = 0.0;
        return;
    }
    float s = wave_speed > 0.0 ? wave_speed / 0.48 : 1.0;
    float w = sin(p.x * 0.8 + TIME * 1.3 * s) * sin(p.y * 0.6 - TIME * 1.1 * s) * 0.5 + 0.5;
    ALBEDO = mix(deep.rgb, shallow.rgb, w);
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
