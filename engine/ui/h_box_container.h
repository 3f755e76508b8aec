/*
 * Gives BoxContainer's row form its own type by passing it false.
 */
#pragma once
// Children in a row.
#include "engine/ui/box_container.h"

class HBoxContainer : public BoxContainer {
public:
    explicit HBoxContainer(std::string name = "HBoxContainer") : BoxContainer(false, std::move(name)) {}
};
