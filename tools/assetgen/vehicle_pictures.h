#pragma once
// The lens pictures and decals of the fleet recipes (SVG text); empty for an unknown name.
#include <string>

std::string make_vehicle_svg(const std::string& name);
