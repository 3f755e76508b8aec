#include "race/cow_crossing.h"

CowCrossing::CowCrossing(std::string name) : Node3D(std::move(name)) {
    _figure = create_child<Node3D>("Figur");
}
