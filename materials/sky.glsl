// Background: the procedural sky (gradient, sun disc and glow, stars) or a plain colour, drawn
// behind everything as one full-screen triangle. The engine builds it for what the frame's sky
// has (SKY_ON, STARS, SUN, FOG): the rasteriser would run every branch for every pixel.
uniform mat4 u_inv_view_projection;
#ifdef VERTEX_STAGE
uniform vec3 u_camera_pos;
// The ray from the camera to the far plane's point under each corner, kept homogeneous (its w is
// positive, so the direction is the same): straight across the screen, so interpolated exactly,
// and no division for every pixel.
out vec3 v_ray;
void main() {
    vec4 far = u_inv_view_projection * vec4(full_screen_corner(1.0), 1.0, 1.0);  // behind everything
    v_ray = far.xyz - u_camera_pos * far.w;
}
#endif

#ifdef FRAGMENT_STAGE
in vec3 v_ray;
layout(location = 0) out vec4 frag_color;
uniform vec3 u_background;
uniform vec3 u_sky_top;
uniform vec3 u_sky_horizon;
uniform float u_sky_curve;
uniform vec3 u_ground_bottom;
uniform vec3 u_ground_horizon;
uniform float u_ground_curve;
uniform float u_sky_energy;
uniform vec3 u_sun_dir;
uniform vec3 u_sun_color;
uniform float u_sun_angle_min;
uniform float u_sun_angle_max;
uniform float u_sun_curve;
uniform float u_stars;
uniform vec3 u_fog_color;
uniform float u_fog_sky_affect;

float hash(vec3 p) {
    p = fract(p * 0.3183099 + 0.1);
    p *= 17.0;
    return fract(p.x * p.y * p.z * (p.x + p.y + p.z));
}

void main() {
#ifndef SKY_ON
    frag_color = vec4(u_background, 1.0);
#else
    vec3 dir = normalize(v_ray);
    float up = dir.y;
    vec3 c;
    // One pow for both halves (the rasteriser runs both sides of a branch): 1 - |up| is 1 - up
    // above the horizon and 1 + up below it.
    bool above = up >= 0.0;
    float t = 1.0 - pow(1.0 - abs(up), 1.0 / max(above ? u_sky_curve : u_ground_curve, 0.001));
    if (above) {
        c = mix(u_sky_horizon, u_sky_top, clamp(t, 0.0, 1.0));
#ifdef STARS
        vec3 cell = floor(dir * 300.0);
        float h = hash(cell);
        float star = step(1.0 - 0.004 * u_stars, h) * smoothstep(0.0, 0.2, up);
        c += vec3(star) * (0.5 + 0.5 * fract(h * 91.7));
#endif
    } else {
        c = mix(u_ground_horizon, u_ground_bottom, clamp(t, 0.0, 1.0));
    }
    c *= u_sky_energy;
#ifdef SUN
    {
        float ang = degrees(acos(clamp(dot(dir, -u_sun_dir), -1.0, 1.0)));
        if (ang < u_sun_angle_min) {
            c += u_sun_color * 4.0;
        } else if (ang < u_sun_angle_max) {
            float t = 1.0 - (ang - u_sun_angle_min) / (u_sun_angle_max - u_sun_angle_min);
            c += u_sun_color * pow(t, 1.0 / max(u_sun_curve, 0.01)) * 0.25;
        }
    }
#endif
#ifdef FOG
    float horizon = 1.0 - smoothstep(0.0, 0.35, abs(up));
    c = mix(c, u_fog_color, clamp(u_fog_sky_affect * horizon, 0.0, 1.0));
#endif
    frag_color = vec4(c, 1.0);
#endif
}
#endif
