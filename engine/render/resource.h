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
    // Expires with the resource: lets a holder of a plain pointer or of its id (a renderer's
    // GPU copy) see that it has gone.
    std::weak_ptr<const void> alive_token() const { return _alive; }

protected:
    void _changed() { ++_version; }

private:
    std::string _name;
    uint64_t _id;
    uint64_t _version = 1;
    std::shared_ptr<const bool> _alive = std::make_shared<const bool>(true);
};
