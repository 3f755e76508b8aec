// The south-sea lagoon: a sea plane coloured by the depth of the ground below it. "height_map"
// carries the ground height per grid vertex (red exact, green smoothed), mapped from height_low
// .. height_high onto 0..1 over the rectangle map_origin .. map_origin + map_size. Clear turquoise
// over the sand shelf, deep blue beyond, a soft surf line where the water meets the beach; outside
// the map it is open sea. Beside a fishing cove ("cove_center", the surf running along "cove_flow")
// the water breaks in foam around the bridge piers near it ("cove_piers": x, z of the first
// "cove_pier_count").
render_mode blend_mix;
uniform vec2 cove_center;
uniform vec2 cove_flow;
switches cove_pier_count;
#ifdef cove_pier_count_off
const int cove_pier_count = 0;
#else
uniform int cove_pier_count;
#endif
uniform vec4 cove_piers[12];
uniform sampler2D height_map;
uniform vec2 map_origin;
uniform vec2 map_size;
uniform float height_low;
uniform float height_high;
uniform float water_level;

#ifdef FRAGMENT_STAGE
// A hash without sine (a software rasterizer's sine is long), good to a few thousand metres.
float lagoon_hash(vec2 p) {
    vec3 q = fract(p.xyx * 0.1031);
    q += dot(q, q.yzx + 33.33);
    return fract((q.x + q.y) * q.z);
}

float lagoon_noise(vec2 p) {
    vec2 i = floor(p), f = fract(p);
    f = f * f * (3.0 - 2.0 * f);
    float a = lagoon_hash(i), b = lagoon_hash(i + vec2(1.0, 0.0));
    float c = lagoon_hash(i + vec2(0.0, 1.0)), d = lagoon_hash(i + vec2(1.0, 1.0));
    return mix(mix(a, b, f.x), mix(c, d, f.x), f.y);
}

void fragment() {
    vec2 p = WORLD_POSITION.xz;
    vec2 uv = (p - map_origin) / max(map_size, vec2(1.0));
    bool inside = uv.x > 0.0 && uv.y > 0.0 && uv.x < 1.0 && uv.y < 1.0;
    // One filtered read: the map is always drawn with linear filtering.
    vec2 h = inside ? texture(height_map, uv).rg : vec2(0.0);
    float span = height_high - height_low;
    float exact = height_low + h.r * span;
    float smooth_h = height_low + h.g * span;
    float depth = max(water_level - exact, 0.0);
    float broad = max(water_level - smooth_h, 0.0);

    // Swell: two crossing wave trains and a fine chop.
    float t = TIME;
    float w1 = sin(p.x * 0.21 + p.y * 0.13 + t * 0.9);
    float w2 = sin(p.x * -0.11 + p.y * 0.27 + t * 1.3);
    float chop = lagoon_noise(p * 0.6 + vec2(t * 0.35, -t * 0.22)) - 0.5;
    vec3 n = normalize(vec3(0.06 * (w1 + 0.6 * w2) + 0.12 * chop, 1.0, 0.05 * (w2 - 0.5 * w1) + 0.12 * chop));

    vec3 shallow = vec3(0.32, 0.86, 0.8);
    vec3 lagoon = vec3(0.06, 0.55, 0.68);
    vec3 deep = vec3(0.02, 0.2, 0.42);
    vec3 col = mix(shallow, lagoon, smoothstep(0.1, 1.6, depth));
    col = mix(col, deep, smoothstep(1.2, 6.5, broad));

    // Surf where the sand comes up to the water line, wandering with the swell.
    float edge = 1.0 - smoothstep(0.0, 0.12 + 0.05 * w1, depth);
    float froth = smoothstep(0.35, 0.75, lagoon_noise(p * 1.7 + vec2(t * 0.5, t * 0.3)));
    float surf = edge * (0.55 + 0.45 * froth) * (inside ? 1.0 : 0.0);
    col = mix(col, vec3(0.95, 0.98, 1.0), surf * 0.8);

    // Foam rings round the piers near the cove, trailing downstream with the surf.
    if (cove_pier_count > 0 && length(p - cove_center) < 70.0) {
        vec2 flow = normalize(cove_flow + vec2(1e-4));
        float foam = 0.0;
        for (int i = 0; i < min(cove_pier_count, 12); ++i) {
            vec2 d = p - cove_piers[i].xy;
            float down = dot(d, flow);
            float across = abs(d.x * flow.y - d.y * flow.x);
            float ring = smoothstep(1.6, 0.6, length(d));
            float trail = smoothstep(0.0, 1.0, down) * smoothstep(7.0, 0.0, down) * smoothstep(1.1 + down * 0.12, 0.2, across);
            foam = max(foam, max(ring, trail * 0.8));
        }
        float fleck = smoothstep(0.3, 0.7, lagoon_noise(p * 2.3 - flow * t * 1.4));
        surf = max(surf, foam * (0.45 + 0.55 * fleck));
        col = mix(col, vec3(0.95, 0.98, 1.0), foam * (0.45 + 0.55 * fleck) * 0.85);
    }

    // Sun glitter on the open water.
    col += vec3(0.08) * smoothstep(0.62, 0.9, lagoon_noise(p * 0.9 - vec2(t * 0.6, 0.0))) * smoothstep(0.5, 3.0, depth);

    ALBEDO = col;
    // Clear over the shelf, so the sand shows through; opaque in the deep.
    ALPHA = clamp(mix(0.45, 0.95, smoothstep(0.0, 2.5, depth)) + surf * 0.4, 0.0, 1.0);
    ROUGHNESS = 0.06 + 0.3 * surf;
    METALLIC = 0.05;
    SPECULAR = 0.6;
    NORMAL = n;
}
#endif
