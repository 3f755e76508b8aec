/*
 * Numbers worlds from 1 and unlists each attachment before releasing it, newest first.
 */
#include "engine/scene/world_3d.h"

#include <atomic>

namespace {
std::atomic<uint64_t> next_world_id{0};
}

World3D::World3D() : _id(++next_world_id) {}

World3D::~World3D() {
    while (!_attachments.empty()) {
        auto keep = std::move(_attachments.back().second);
        _attachments.pop_back();
    }
}
