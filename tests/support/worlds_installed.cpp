// Registers the worlds' builders and node types before main, as the game does at start-up.
#include "worlds/common/world_builders.h"

namespace {

const bool installed = [] {
    WorldBuilders::install();
    return true;
}();

}  // namespace
