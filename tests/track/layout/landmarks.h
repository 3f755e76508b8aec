/*
 * Holds, for each of sixteen tracks, the ground-plan shapes a road has to stay clear of, as plain
 * numbers with no logic beyond building the lists. One function per track fills a table, and a
 * single accessor gathers these tables into a list that is built on first use and then shared
 * read-only. A layout check walks that list, picks a track by its key and reads each mark's five
 * numbers according to its kind. The volcano track has a second constraint of the opposite sort: a
 * closed shoreline with a margin, which the road must stay inside instead of outside. Everything
 * is inline or constexpr, so several source files can include the header and still share one copy
 * of each list.
 */
#pragma once
// Fixed world positions of the world builders that the track layouts must keep out of the driving
// corridor. Written by tools/trackgen/trackgen.py --header from tools/trackgen/landmarks.py; edit there.
#include <string>
#include <utility>
#include <vector>

// A shape seen from above, stored as a tag plus five bare numbers whose meaning depends on the
// tag. The rows below fill it by position, so the order of the members is part of the data format:
// swapping two of the doubles would still compile and would quietly change every shape.
struct Landmark {
    // The two rectangles measure differently. A RECT with -37.5, 69.5, 43.5, 80.5 runs from corner
    // to corner and is 81 by 11 m, while a TURNED_RECT with -89, -174, 27.5, 15.5 is centred on
    // the first pair and is 55 by 31 m. A RING blocks only the band between its radii, so the area
    // within the inner radius stays free.
    enum Kind { CIRCLE, RECT, TURNED_RECT, RING };
    // Has to be read before a to e. Numbers a kind does not use are written as 0, so a zero there
    // is filler and not a size.
    Kind kind;
    // A label for messages, not a key: the same name stands on many marks, such as each circle of
    // one stream. It points at a string literal, so copying a mark is cheap and the pointer stays
    // valid.
    const char* name;
    // CIRCLE: x, z, radius. RECT: x0, z0, x1, z1. TURNED_RECT: centre x, z, half sizes, turn (degrees).
    // RING: centre x, z, inner and outer radius.
    double a, b, c, d, e;
    // Only road lower than this counts (the lower road of a track with an elevated one).
    double below = 1e9;
};

struct TrackLandmarks {
    // The key to look a track up by. It equals the last part of the track's scene path, as in
    // "scenes/tracks/burg", which the castle layout test loads.
    const char* base;
    // Free text for people, since it may name two builders at once ("VolcanoCourse and Coast"). It
    // cannot serve as a class name or a key.
    const char* builder;
    // May be empty, as for dschungel, innenstadt and lagerhalle, so code must loop over it and not
    // reach for a first element.
    std::vector<Landmark> marks;
};

// TestCourse (paddock)
inline TrackLandmarks landmarks_teststrecke() {
    // The flags are marks of their own because the paddock rectangle does not cover them: at z =
    // 67 with radius 0.5 they end at 67.5, two metres short of its edge at 69.5.
    return {"teststrecke", "TestCourse", {
        {Landmark::RECT, "Fahrerlager", -37.5, 69.5, 43.5, 80.5, 0},
        {Landmark::CIRCLE, "Teamfahne", -29, 67, 0.5, 0, 0},
        {Landmark::CIRCLE, "Teamfahne", -6, 67, 0.5, 0, 0},
        {Landmark::CIRCLE, "Teamfahne", 17, 67, 0.5, 0, 0},
        {Landmark::CIRCLE, "Teamfahne", 43, 67, 0.5, 0, 0},
    }};
}

// FarmCourse and OrchardShortcut
inline TrackLandmarks landmarks_bauernhof() {
    // There is no kind for a line, so the stream is a chain of circles. Its points lie about 5.8 m
    // apart with radius 6, so neighbours overlap and leave no opening. The chain breaks once,
    // between (-36, -154) and (-33, -110): the centres are 44 m apart, which leaves some 32 m
    // without a mark. The three Feldweg circles are spread too far to touch and block only their
    // own spots.
    return {"bauernhof", "FarmCourse and OrchardShortcut", {
        {Landmark::CIRCLE, "Hofbaum", -93, -163, 3, 0, 0},
        {Landmark::CIRCLE, "Hofbaum", -84, -162, 3, 0, 0},
        {Landmark::CIRCLE, "Hofbaum", -75, -150, 3, 0, 0},
        {Landmark::CIRCLE, "Hofbaum", -84, -111, 3, 0, 0},
        {Landmark::CIRCLE, "Hofbaum", -69, -113, 3, 0, 0},
        {Landmark::CIRCLE, "Hofbaum", -18, -78, 3, 0, 0},
        {Landmark::CIRCLE, "Hofbaum", 22, -76, 3, 0, 0},
        {Landmark::CIRCLE, "Hofbaum", 17, -150, 3, 0, 0},
        {Landmark::CIRCLE, "Hofbaum", -23, -161, 3, 0, 0},
        {Landmark::CIRCLE, "Heuballen", -79, -114, 1.5, 0, 0},
        {Landmark::CIRCLE, "Heuballen", -74, -112, 1.5, 0, 0},
        {Landmark::CIRCLE, "Heuballen", -64, -107, 1.5, 0, 0},
        {Landmark::CIRCLE, "Heuballen", -87, -149, 1.5, 0, 0},
        {Landmark::CIRCLE, "Heuballen", -83, -152, 1.5, 0, 0},
        {Landmark::CIRCLE, "Heuballen", -14, -96, 1.5, 0, 0},
        {Landmark::CIRCLE, "Heuballen", -9, -96, 1.5, 0, 0},
        {Landmark::TURNED_RECT, "Weizenfeld", -89, -174, 27.5, 15.5, -7},
        {Landmark::TURNED_RECT, "Weizenfeld", 66, -151, 26, 14, 11},
        {Landmark::TURNED_RECT, "Weizenfeld", 129, -193, 31.5, 20, 9},
        {Landmark::TURNED_RECT, "Weizenfeld", 225, -139, 23, 18.5, -8},
        {Landmark::TURNED_RECT, "Weizenfeld", -149, 199, 25, 15, -7},
        {Landmark::TURNED_RECT, "Weizenfeld", 104, 182, 26.5, 16, 6},
        {Landmark::CIRCLE, "Feldweg", 50, -77, 4.6, 0, 0},
        {Landmark::CIRCLE, "Feldweg", 69, -58, 4.6, 0, 0},
        {Landmark::CIRCLE, "Feldweg", 88, -40, 4.6, 0, 0},
        {Landmark::CIRCLE, "Bach", -55, -227, 6, 0, 0},
        {Landmark::CIRCLE, "Bach", -53.5, -221.4, 6, 0, 0},
        {Landmark::CIRCLE, "Bach", -52, -215.8, 6, 0, 0},
        {Landmark::CIRCLE, "Bach", -50.5, -210.1, 6, 0, 0},
        {Landmark::CIRCLE, "Bach", -49, -204.5, 6, 0, 0},
        {Landmark::CIRCLE, "Bach", -47.5, -198.9, 6, 0, 0},
        {Landmark::CIRCLE, "Bach", -46, -193.2, 6, 0, 0},
        {Landmark::CIRCLE, "Bach", -44.5, -187.6, 6, 0, 0},
        {Landmark::CIRCLE, "Bach", -43, -182, 6, 0, 0},
        {Landmark::CIRCLE, "Bach", -41.6, -176.4, 6, 0, 0},
        {Landmark::CIRCLE, "Bach", -40.2, -170.8, 6, 0, 0},
        {Landmark::CIRCLE, "Bach", -38.8, -165.2, 6, 0, 0},
        {Landmark::CIRCLE, "Bach", -37.4, -159.6, 6, 0, 0},
        {Landmark::CIRCLE, "Bach", -36, -154, 6, 0, 0},
        {Landmark::CIRCLE, "Bach", -33, -110, 6, 0, 0},
        {Landmark::CIRCLE, "Bach", -36.7, -106.3, 6, 0, 0},
        {Landmark::CIRCLE, "Bach", -40.3, -102.7, 6, 0, 0},
        {Landmark::CIRCLE, "Bach", -44, -99, 6, 0, 0},
        {Landmark::CIRCLE, "Bach", -49, -99, 6, 0, 0},
        {Landmark::CIRCLE, "Bach", -54, -99, 6, 0, 0},
        {Landmark::CIRCLE, "Bach", -59, -99, 6, 0, 0},
        {Landmark::CIRCLE, "Bach", -64, -99, 6, 0, 0},
        {Landmark::CIRCLE, "Bach", -68.5, -100.2, 6, 0, 0},
        {Landmark::CIRCLE, "Bach", -73, -101.5, 6, 0, 0},
        {Landmark::CIRCLE, "Bach", -77.5, -102.8, 6, 0, 0},
        {Landmark::CIRCLE, "Bach", -82, -104, 6, 0, 0},
    }};
}

// AutumnCourse (creek bends apart from the bridge's)
inline TrackLandmarks landmarks_herbstwald() {
    // Seven points, from (-98, -310) to (-5, -67), appear under both stream names with the same
    // radius. That does not alter the distance to the nearest mark, but a hit there can be
    // reported twice. Along the Mühlbach the points are at most about 5.8 m apart, just under the
    // 6 m at which circles of radius 3 would part. Between (-31, -146) and (-14, -94) the chain is
    // left open.
    return {"herbstwald", "AutumnCourse", {
        {Landmark::CIRCLE, "Bachbiegung", -98, -310, 3, 0, 0},
        {Landmark::CIRCLE, "Bachbiegung", -74, -255, 3, 0, 0},
        {Landmark::CIRCLE, "Bachbiegung", -62, -218, 3, 0, 0},
        {Landmark::CIRCLE, "Bachbiegung", -47, -174, 3, 0, 0},
        {Landmark::CIRCLE, "Bachbiegung", -31, -146, 3, 0, 0},
        {Landmark::CIRCLE, "Bachbiegung", -14, -94, 3, 0, 0},
        {Landmark::CIRCLE, "Bachbiegung", -5, -67, 3, 0, 0},
        {Landmark::CIRCLE, "Waldsee", 9, -45, 8, 0, 0},
        {Landmark::CIRCLE, "Waldsee", 20, -18, 12, 0, 0},
        {Landmark::CIRCLE, "Waldsee", 23, 10, 12, 0, 0},
        {Landmark::CIRCLE, "Waldsee", 20, 30, 8, 0, 0},
        {Landmark::CIRCLE, "Bachbiegung", 13, 44, 3, 0, 0},
        {Landmark::CIRCLE, "Bachbiegung", 9, 47, 1, 0, 0},
        {Landmark::CIRCLE, "Mühlbach", -98, -310, 3, 0, 0},
        {Landmark::CIRCLE, "Mühlbach", -95.8, -305, 3, 0, 0},
        {Landmark::CIRCLE, "Mühlbach", -93.6, -300, 3, 0, 0},
        {Landmark::CIRCLE, "Mühlbach", -91.5, -295, 3, 0, 0},
        {Landmark::CIRCLE, "Mühlbach", -89.3, -290, 3, 0, 0},
        {Landmark::CIRCLE, "Mühlbach", -87.1, -285, 3, 0, 0},
        {Landmark::CIRCLE, "Mühlbach", -84.9, -280, 3, 0, 0},
        {Landmark::CIRCLE, "Mühlbach", -82.7, -275, 3, 0, 0},
        {Landmark::CIRCLE, "Mühlbach", -80.5, -270, 3, 0, 0},
        {Landmark::CIRCLE, "Mühlbach", -78.4, -265, 3, 0, 0},
        {Landmark::CIRCLE, "Mühlbach", -76.2, -260, 3, 0, 0},
        {Landmark::CIRCLE, "Mühlbach", -74, -255, 3, 0, 0},
        {Landmark::CIRCLE, "Mühlbach", -72.3, -249.7, 3, 0, 0},
        {Landmark::CIRCLE, "Mühlbach", -70.6, -244.4, 3, 0, 0},
        {Landmark::CIRCLE, "Mühlbach", -68.9, -239.1, 3, 0, 0},
        {Landmark::CIRCLE, "Mühlbach", -67.1, -233.9, 3, 0, 0},
        {Landmark::CIRCLE, "Mühlbach", -65.4, -228.6, 3, 0, 0},
        {Landmark::CIRCLE, "Mühlbach", -63.7, -223.3, 3, 0, 0},
        {Landmark::CIRCLE, "Mühlbach", -62, -218, 3, 0, 0},
        {Landmark::CIRCLE, "Mühlbach", -60.1, -212.5, 3, 0, 0},
        {Landmark::CIRCLE, "Mühlbach", -58.2, -207, 3, 0, 0},
        {Landmark::CIRCLE, "Mühlbach", -56.4, -201.5, 3, 0, 0},
        {Landmark::CIRCLE, "Mühlbach", -54.5, -196, 3, 0, 0},
        {Landmark::CIRCLE, "Mühlbach", -52.6, -190.5, 3, 0, 0},
        {Landmark::CIRCLE, "Mühlbach", -50.8, -185, 3, 0, 0},
        {Landmark::CIRCLE, "Mühlbach", -48.9, -179.5, 3, 0, 0},
        {Landmark::CIRCLE, "Mühlbach", -47, -174, 3, 0, 0},
        {Landmark::CIRCLE, "Mühlbach", -44.3, -169.3, 3, 0, 0},
        {Landmark::CIRCLE, "Mühlbach", -41.7, -164.7, 3, 0, 0},
        {Landmark::CIRCLE, "Mühlbach", -39, -160, 3, 0, 0},
        {Landmark::CIRCLE, "Mühlbach", -36.3, -155.3, 3, 0, 0},
        {Landmark::CIRCLE, "Mühlbach", -33.7, -150.7, 3, 0, 0},
        {Landmark::CIRCLE, "Mühlbach", -31, -146, 3, 0, 0},
        {Landmark::CIRCLE, "Mühlbach", -14, -94, 3, 0, 0},
        {Landmark::CIRCLE, "Mühlbach", -12.2, -88.6, 3, 0, 0},
        {Landmark::CIRCLE, "Mühlbach", -10.4, -83.2, 3, 0, 0},
        {Landmark::CIRCLE, "Mühlbach", -8.6, -77.8, 3, 0, 0},
        {Landmark::CIRCLE, "Mühlbach", -6.8, -72.4, 3, 0, 0},
        {Landmark::CIRCLE, "Mühlbach", -5, -67, 3, 0, 0},
    }};
}

// AlpineCourse and its cable car
inline TrackLandmarks landmarks_bergpass() {
    // The rope circles follow straight lines between the mountain station, the two supports and
    // the valley station, whose positions recur as rope points. A support that moves therefore
    // takes the points on both sides with it. They lie about 9 m apart with radius 4, so the
    // openings are roughly a metre, far too narrow for a road. No row sets a height limit, so the
    // rope counts for high road as well.
    return {"bergpass", "AlpineCourse and its cable car", {
        {Landmark::CIRCLE, "Felssockel der Bergstation", -77, -153, 30, 0, 0},
        {Landmark::CIRCLE, "Seilbahnstütze", -121, -86, 5, 0, 0},
        {Landmark::CIRCLE, "Seilbahnstütze", -199, 32, 5, 0, 0},
        {Landmark::CIRCLE, "Talstation", -228, 76, 11, 0, 0},
        {Landmark::CIRCLE, "Tragseil", -77, -153, 4, 0, 0},
        {Landmark::CIRCLE, "Tragseil", -81.9, -145.6, 4, 0, 0},
        {Landmark::CIRCLE, "Tragseil", -86.8, -138.1, 4, 0, 0},
        {Landmark::CIRCLE, "Tragseil", -91.7, -130.7, 4, 0, 0},
        {Landmark::CIRCLE, "Tragseil", -96.6, -123.2, 4, 0, 0},
        {Landmark::CIRCLE, "Tragseil", -101.4, -115.8, 4, 0, 0},
        {Landmark::CIRCLE, "Tragseil", -106.3, -108.3, 4, 0, 0},
        {Landmark::CIRCLE, "Tragseil", -111.2, -100.9, 4, 0, 0},
        {Landmark::CIRCLE, "Tragseil", -116.1, -93.4, 4, 0, 0},
        {Landmark::CIRCLE, "Tragseil", -121, -86, 4, 0, 0},
        {Landmark::CIRCLE, "Tragseil", -126.2, -78.1, 4, 0, 0},
        {Landmark::CIRCLE, "Tragseil", -131.4, -70.3, 4, 0, 0},
        {Landmark::CIRCLE, "Tragseil", -136.6, -62.4, 4, 0, 0},
        {Landmark::CIRCLE, "Tragseil", -141.8, -54.5, 4, 0, 0},
        {Landmark::CIRCLE, "Tragseil", -147, -46.7, 4, 0, 0},
        {Landmark::CIRCLE, "Tragseil", -152.2, -38.8, 4, 0, 0},
        {Landmark::CIRCLE, "Tragseil", -157.4, -30.9, 4, 0, 0},
        {Landmark::CIRCLE, "Tragseil", -162.6, -23.1, 4, 0, 0},
        {Landmark::CIRCLE, "Tragseil", -167.8, -15.2, 4, 0, 0},
        {Landmark::CIRCLE, "Tragseil", -173, -7.3, 4, 0, 0},
        {Landmark::CIRCLE, "Tragseil", -178.2, 0.5, 4, 0, 0},
        {Landmark::CIRCLE, "Tragseil", -183.4, 8.4, 4, 0, 0},
        {Landmark::CIRCLE, "Tragseil", -188.6, 16.3, 4, 0, 0},
        {Landmark::CIRCLE, "Tragseil", -193.8, 24.1, 4, 0, 0},
        {Landmark::CIRCLE, "Tragseil", -199, 32, 4, 0, 0},
        {Landmark::CIRCLE, "Tragseil", -203.8, 39.3, 4, 0, 0},
        {Landmark::CIRCLE, "Tragseil", -208.7, 46.7, 4, 0, 0},
        {Landmark::CIRCLE, "Tragseil", -213.5, 54, 4, 0, 0},
        {Landmark::CIRCLE, "Tragseil", -218.3, 61.3, 4, 0, 0},
        {Landmark::CIRCLE, "Tragseil", -223.2, 68.7, 4, 0, 0},
        {Landmark::CIRCLE, "Tragseil", -228, 76, 4, 0, 0},
    }};
}

// CastleGrounds
inline TrackLandmarks landmarks_burg() {
    // The palas is split into two wings because the road runs through it. Between z = 23 and z =
    // 49 a strip 26 m wide stays free along x; a single rectangle from 10 to 64 would put the road
    // inside a mark.
    return {"burg", "CastleGrounds", {
        {Landmark::RECT, "Palas Nordflügel", -34, 10, 18, 23, 0},
        {Landmark::RECT, "Palas Südflügel", -34, 49, 18, 64, 0},
        {Landmark::CIRCLE, "Bergfried mit Ringmauer", -16, -26, 27, 0, 0},
        {Landmark::CIRCLE, "Tribüne", 18, 4.65, 2, 0, 0},
    }};
}

// DesertCanyon (each formation keeps its setback plus 5 m of radius, so none is left out)
inline TrackLandmarks landmarks_wueste() {
    // With the 5 m of radius taken off, 11.5 leaves 6.5 m of setback, the same for every mesa and
    // needle whatever its real size. The Flussbettwand circles are mostly separate spots and not a
    // closed wall: the first two centres are 26 m apart, which leaves 10 m between circles of
    // radius 8.
    return {"wueste", "DesertCanyon", {
        {Landmark::CIRCLE, "Tafelberg", -172, 64, 11.5, 0, 0},
        {Landmark::CIRCLE, "Tafelberg", -181, -45, 11.5, 0, 0},
        {Landmark::CIRCLE, "Tafelberg", -127, -133, 11.5, 0, 0},
        {Landmark::CIRCLE, "Tafelberg", -44, -149, 11.5, 0, 0},
        {Landmark::CIRCLE, "Tafelberg", 31, -153, 11.5, 0, 0},
        {Landmark::CIRCLE, "Tafelberg", 110, -128, 11.5, 0, 0},
        {Landmark::CIRCLE, "Tafelberg", 171, -78, 11.5, 0, 0},
        {Landmark::CIRCLE, "Tafelberg", 171, 26, 11.5, 0, 0},
        {Landmark::CIRCLE, "Tafelberg", 141, 122, 11.5, 0, 0},
        {Landmark::CIRCLE, "Tafelberg", 73, 151, 11.5, 0, 0},
        {Landmark::CIRCLE, "Tafelberg", -17, 146, 11.5, 0, 0},
        {Landmark::CIRCLE, "Tafelberg", -101, 125, 11.5, 0, 0},
        {Landmark::CIRCLE, "Tafelberg", -75, 19, 11.5, 0, 0},
        {Landmark::CIRCLE, "Tafelberg", 2, 12, 11.5, 0, 0},
        {Landmark::CIRCLE, "Tafelberg", 70, 19, 11.5, 0, 0},
        {Landmark::CIRCLE, "Felsnadel", -160, 14, 11.5, 0, 0},
        {Landmark::CIRCLE, "Felsnadel", -135, -83, 11.5, 0, 0},
        {Landmark::CIRCLE, "Felsnadel", -75, -131, 11.5, 0, 0},
        {Landmark::CIRCLE, "Felsnadel", 9, -110, 11.5, 0, 0},
        {Landmark::CIRCLE, "Felsnadel", 53, -75, 11.5, 0, 0},
        {Landmark::CIRCLE, "Felsnadel", 140, -91, 11.5, 0, 0},
        {Landmark::CIRCLE, "Felsnadel", 148, 63, 11.5, 0, 0},
        {Landmark::CIRCLE, "Felsnadel", 108, 106, 11.5, 0, 0},
        {Landmark::CIRCLE, "Felsnadel", -55, 105, 11.5, 0, 0},
        {Landmark::CIRCLE, "Felsnadel", -120, 101, 11.5, 0, 0},
        {Landmark::CIRCLE, "Felsnadel", -46, 27, 11.5, 0, 0},
        {Landmark::CIRCLE, "Felsnadel", 34, 25, 11.5, 0, 0},
        {Landmark::CIRCLE, "Flussbettwand", 151, -31, 8, 0, 0},
        {Landmark::CIRCLE, "Flussbettwand", 144, -56, 8, 0, 0},
        {Landmark::CIRCLE, "Flussbettwand", 125, -72, 8, 0, 0},
        {Landmark::CIRCLE, "Flussbettwand", 102, -80, 8, 0, 0},
        {Landmark::CIRCLE, "Flussbettwand", 80, -72, 8, 0, 0},
        {Landmark::CIRCLE, "Flussbettwand", 61, -63, 8, 0, 0},
        {Landmark::CIRCLE, "Flussbettwand", 109, -8, 8, 0, 0},
        {Landmark::CIRCLE, "Flussbettwand", 98, -24, 8, 0, 0},
        {Landmark::CIRCLE, "Flussbettwand", 77, -18, 8, 0, 0},
        {Landmark::CIRCLE, "Flussbettwand", 62, -14, 8, 0, 0},
    }};
}

// Lagoon (boats and ships must stay at sea, about 50 m from land)
inline TrackLandmarks landmarks_suedsee() {
    // The boat rounds are rings so that land inside a round is not counted as blocked. The first
    // one covers distances from 65 to 171 m around (-40, -362), so at x = -40 its near edge
    // reaches z = -191.
    return {"suedsee", "Lagoon", {
        {Landmark::CIRCLE, "Schiff", -176, 48, 50, 0, 0},
        {Landmark::CIRCLE, "Schiff", 150, -40, 50, 0, 0},
        {Landmark::CIRCLE, "Wrack", -40, -190, 35, 0, 0},
        {Landmark::CIRCLE, "Wachturm", 34, 190, 10, 0, 0},
        {Landmark::CIRCLE, "Flagge", 196, 2, 5, 0, 0},
        {Landmark::RING, "Bootsrunde", -40, -362, 65, 171, 0},
        {Landmark::RING, "Bootsrunde", 40, 392, 97, 203, 0},
        {Landmark::RING, "Schnellboot", 40, 182, 12, 92, 0},
        {Landmark::RING, "Jetboot", -222, -14, 8, 88, 0},
    }};
}

// JungleCourse (the waterfall follows the first bridge)
inline TrackLandmarks landmarks_dschungel() {
    // The waterfall has no fixed place to list. The row exists all the same, so a search for this
    // key finds a track with nothing to avoid instead of no track at all.
    return {"dschungel", "JungleCourse", {
    }};
}

// VolcanoCourse and Coast
inline TrackLandmarks landmarks_vulkan() {
    // The lava arm is marked by single spots, not a closed chain: (103, 161) and (83, 156) are
    // 20.6 m apart, which leaves more than 14 m between their circles.
    return {"vulkan", "VolcanoCourse and Coast", {
        {Landmark::CIRCLE, "Vulkankegel", 5, 14, 74, 0, 0},
        {Landmark::CIRCLE, "Felsinsel", -26, -232, 12, 0, 0},
        {Landmark::CIRCLE, "Felsinsel", 77, -244, 12, 0, 0},
        {Landmark::CIRCLE, "Felsinsel", 205, 233, 12, 0, 0},
        {Landmark::CIRCLE, "Lavaarm", 103, 161, 3, 0, 0},
        {Landmark::CIRCLE, "Lavaarm", 83, 156, 3, 0, 0},
        {Landmark::CIRCLE, "Lavaarm", 65, 153, 3, 0, 0},
        {Landmark::CIRCLE, "Lavaarm", 58, 153.4, 3, 0, 0},
        {Landmark::CIRCLE, "Lavamündung", 53, 160.5, 3, 0, 0},
    }};
}

// SnowCourse and Lake
inline TrackLandmarks landmarks_schnee() {
    // Only the huts are listed, mirrored through the world origin. The lake's surface has no mark,
    // so this table alone does not keep a road off it.
    return {"schnee", "SnowCourse and Lake", {
        {Landmark::CIRCLE, "Uferhütte", 11, 43, 5, 0, 0},
        {Landmark::CIRCLE, "Uferhütte", -11, -43, 5, 0, 0},
    }};
}

// ElevatedRail
inline TrackLandmarks landmarks_innenstadt() {
    return {"innenstadt", "ElevatedRail", {
    }};
}

// IndustrialPark (foundry spots beside the lower road)
inline TrackLandmarks landmarks_industrie() {
    // The eighth value, 2.7, sets the height limit, and these two rows are the only ones that do.
    // Road at height 1 must clear the hall by its 13 m radius, while road at height 4 may pass
    // over the same spot. Rows that stop after the seventh value keep the default of 1e9, which no
    // road reaches.
    return {"industrie", "IndustrialPark", {
        {Landmark::CIRCLE, "Gießereihalle", -42, -85, 13, 0, 0, 2.7},
        {Landmark::CIRCLE, "Gießereihalle", -64, -30, 13, 0, 0, 2.7},
    }};
}

// Warehouse
inline TrackLandmarks landmarks_lagerhalle() {
    return {"lagerhalle", "Warehouse", {
    }};
}

// HarborCourse
inline TrackLandmarks landmarks_hafen() {
    // The basin is drawn far larger than the track needs, so that it acts as a border: everything
    // beyond z = -161 is water. The cranes need their own circles because they reach over that
    // edge, the first to z = -158. The freighter lies wholly within the basin and only gives a hit
    // there a more exact name.
    return {"hafen", "HarborCourse", {
        {Landmark::RECT, "Hafenbecken", -600, -900, 600, -161, 0},
        {Landmark::CIRCLE, "Containerkran", 38, -170, 12, 0, 0},
        {Landmark::CIRCLE, "Containerkran", 111, -169, 12, 0, 0},
        {Landmark::RECT, "Frachter", 25, -207, 105, -191, 0},
    }};
}

// RainbowCourse
inline TrackLandmarks landmarks_regenbogen() {
    // The belt leaves a free disc of radius 215 around the origin. The planet cuts into it: its
    // centre is about 259 m out, and with radius 115 it comes as near as 144 m. The moon lies
    // entirely within the belt.
    return {"regenbogen", "RainbowCourse", {
        {Landmark::CIRCLE, "Ringplanet", -18, -258, 115, 0, 0},
        {Landmark::CIRCLE, "Blauer Mond", 250, 157, 40, 0, 0},
        {Landmark::RING, "Asteroidengürtel", 0, 0, 215, 420, 0},
    }};
}

// Moonbase (station and pad sites with their clear radii)
inline TrackLandmarks landmarks_mond() {
    // The first station, for example, blocks x from -128 to -72 along z = -151.
    return {"mond", "Moonbase", {
        {Landmark::CIRCLE, "Station", -100, -151, 28, 0, 0},
        {Landmark::CIRCLE, "Station", 155, 35, 28, 0, 0},
        {Landmark::CIRCLE, "Station", -210, 62, 28, 0, 0},
        {Landmark::CIRCLE, "Startrampe", 254, -142, 23, 0, 0},
        {Landmark::CIRCLE, "Startrampe", -208, 303, 23, 0, 0},
    }};
}

// The only place where the tables come together. A new track needs its own function and a line in
// this list; without the line, code that walks the list never sees it.
inline const std::vector<TrackLandmarks>& track_landmarks() {
    // A static local is built once, on the first call, and C++ makes that safe even when several
    // threads call at the same time. The braces copy each table into the vector, a cost paid only
    // then. Look tracks up by base and not by index, as positions shift when a track is inserted.
    static const std::vector<TrackLandmarks> all = {
        landmarks_teststrecke(),
        landmarks_bauernhof(),
        landmarks_herbstwald(),
        landmarks_bergpass(),
        landmarks_burg(),
        landmarks_wueste(),
        landmarks_suedsee(),
        landmarks_dschungel(),
        landmarks_vulkan(),
        landmarks_schnee(),
        landmarks_innenstadt(),
        landmarks_industrie(),
        landmarks_lagerhalle(),
        landmarks_hafen(),
        landmarks_regenbogen(),
        landmarks_mond(),
    };
    // Bind the result to a const reference. A plain auto would copy every table with all its marks
    // on each call.
    return all;
}

// The volcano island's coastline (Coast); the volcano track keeps inside it by this margin.
inline const std::vector<std::pair<double, double>>& volcano_coastline() {
    // Thirty x, z corners in order around the island, starting in the negative x, negative z
    // quarter and running first towards positive x. The first point is not repeated at the end, so
    // a loop over the edges must join (-225, -62) back to (-220, -109) or it misses the last 47 m
    // of shore. Sorting or reordering the points would destroy the outline.
    static const std::vector<std::pair<double, double>> line = {
        {-220, -109}, {-190, -166}, {-119, -191}, {-49, -191}, {18, -184}, {93, -177}, {156, -157}, {212, -119}, {233, -55}, {225, 1}, {221, 54}, {208, 94}, {183, 128}, {155, 151}, {131, 166}, {106, 168}, {82, 164}, {57, 154}, {31, 153}, {8, 149}, {-26, 152}, {-56, 171}, {-92, 178}, {-135, 174}, {-170, 167}, {-205, 142}, {-222, 96}, {-218, 41}, {-227, -13}, {-225, -62},
    };
    return line;
}
// Measured inwards from the shore's edges, not just its corners. Corners can be 75 m apart, as
// (18, -184) and (93, -177) are, so a point on the shore halfway between them is over 37 m from
// both and would wrongly pass a corner test. Near z = 1 the shore is at x = 225, so road there has
// to stay below about x = 203, while the cone's circle ends near x = 78.
constexpr double VOLCANO_COAST_MARGIN = 22;
