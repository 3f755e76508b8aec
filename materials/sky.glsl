// Background: the procedural sky (gradient, sun disc and glow, stars) or a plain colour, drawn
// behind everything as one full-screen triangle.
#ifdef VERTEX_STAGE
out vec2 v_ndc;
void main() { v_ndc = full_screen_corner(1.0); }  // on the far plane, behind everything
#endif

#ifdef FRAGMENT_STAGE
in vec2 v_ndc;
layout(location = 0) out vec4 frag_color;
uniform mat4 u_inv_view_projection;
uniform vec3 u_camera_pos;
uniform bool u_use_sky;
uniform vec3 u_background;
uniform vec3 u_sky_top;
uniform vec3 u_sky_horizon;
uniform float u_sky_curve;
uniform vec3 u_ground_bottom;
uniform vec3 u_ground_horizon;
uniform float u_ground_curve;
uniform float u_sky_energy;
uniform bool u_has_sun;
uniform vec3 u_sun_dir;
uniform vec3 u_sun_color;
uniform float u_sun_angle_min;
uniform float u_sun_angle_max;
uniform float u_sun_curve;
uniform float u_stars;
uniform bool u_fog_enabled;
uniform vec3 u_fog_color;
uniform float u_fog_sky_affect;

float hash(vec3 p) {
    p = fract(p * 0.3183099 + 0.1);
    p *= 17.0;
    return fract(p.x * p.y * p.z * (p.x + p.y + p.z));
}

void main() {
    if (!u_use_sky) {
        frag_color = vec4(u_background, 1.0);
        return;
    }
    vec4 far_p = u_inv_view_projection * vec4(v_ndc, 1.0, 1.0);
    vec3 dir = normalize(far_p.xyz / far_p.w - u_camera_pos);
    float up = dir.y;
    vec3 c;
    // One pow for both halves (the rasteriser runs both sides of a branch): 1 - |up| is 1 - up
    // above the horizon and 1 + up below it.
    bool above = up >= 0.0;
    float t = 1.0 - pow(1.0 - abs(up), 1.0 / max(above ? u_sky_curve : u_ground_curve, 0.001));
    if (above) {
        c = mix(u_sky_horizon, u_sky_top, clamp(t, 0.0, 1.0));
        if (u_stars > 0.0) {
            vec3 cell = floor(dir * 300.0);
            float h = hash(cell);
            float star = step(1.0 - 0.004 * u_stars, h) * smoothstep(0.0, 0.2, up);
            c += vec3(star) * (0.5 + 0.5 * fract(h * 91.7));
        }
    } else {
        c = mix(u_ground_horizon, u_ground_bottom, clamp(t, 0.0, 1.0));
    }
    c *= u_sky_energy;
    if (u_has_sun) {
        float ang = degrees(acos(clamp(dot(dir, -u_sun_dir), -1.0, 1.0)));
        if (ang < u_sun_angle_min) {
            c += u_sun_color * 4.0;
        } else if (ang < u_sun_angle_max) {
            float t = 1.0 - (ang - u_sun_angle_min) / (u_sun_angle_max - u_sun_angle_min);
            c += u_sun_color * pow(t, 1.0 / max(u_sun_curve, 0.01)) * 0.25;
        }
    }
    if (u_fog_enabled) {
        float horizon = 1.0 - smoothstep(0.0, 0.35, abs(up));
        c = mix(c, u_fog_color, clamp(u_fog_sky_affect * horizon, 0.0, 1.0));
    }
    frag_color = vec4(c, 1.0);
}
#endif
