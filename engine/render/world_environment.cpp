/*
 * Registers the node with its world's RenderWorld on entering the tree and removes it on leaving,
 * or in the destructor while the pointer is still set.
 */
#include "engine/render/world_environment.h"

#include "engine/render/render_world.h"

WorldEnvironment::~WorldEnvironment() {
    if (_render_world) _render_world->remove_environment(this);
}

void WorldEnvironment::_enter_tree() {
    _render_world = RenderWorld::of(get_world_3d());
    if (_render_world) _render_world->add_environment(this);
}

void WorldEnvironment::_exit_tree() {
    if (_render_world) _render_world->remove_environment(this);
    _render_world = nullptr;
}
