#pragma once
// Shared data objects (meshes, materials, textures, fonts). Identity matters: two resources are the
// same only if they are the same object; the name lets other code find one ("FleetPaint").
#include <cstdint>
#include <memory>
#include <string>

class Resource {
public:
    Resource();
    virtual ~Resource() = default;
    Resource(const Resource&) = delete;
    Resource& operator=(const Resource&) = delete;

    const std::string& get_name() const { return _name; }
    void set_name(const std::string& name) { _name = name; }
    // Unique for the whole run; never reused.
    uint64_t get_id() const { return _id; }
    // Bumped on every change the GPU copy must follow.
    uint64_t get_version() const { return _version; }

protected:
    void _changed() { ++_version; }

private:
    std::string _name;
    uint64_t _id;
    uint64_t _version = 1;
};
