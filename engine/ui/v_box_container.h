/*
 * Adds only a default name and the fixed first argument true.
 */
#pragma once
// Children in a column.
#include "engine/ui/box_container.h"

class VBoxContainer : public BoxContainer {
public:
    explicit VBoxContainer(std::string name = "VBoxContainer") : BoxContainer(true, std::move(name)) {}
};
