#include "engine/render/resource.h"

namespace {
uint64_t next_resource_id = 1;
}

Resource::Resource() : _id(next_resource_id++) {}
