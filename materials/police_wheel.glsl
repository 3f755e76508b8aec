// Police car wheels: a plain tyre with a fine tread and a ten-spoke silver steel rim; "blur"
// (0..1, per instance) smears spokes and tread as the wheel spins. The axle runs along axis
// "axis" through "center"; part 1 is the tyre, anything else the rim. The fleet wheels' code
// (one compiled program for both) with its police look.
code_of fleet_wheel;
preset police = true;
