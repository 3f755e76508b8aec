#pragma once
// One independent 3D world: the tree's main one, or a sub-viewport's own. Subsystems keep their
// per-world data here as attachments keyed by type (the physics space, the renderer's scene
// lists, the audio listener), so the scene layer need not know them:
//   world->attachment<PhysicsSpace>()            -> PhysicsSpace* or null
//   world->set_attachment(std::make_shared<PhysicsSpace>(...))
// Attachments live as long as the world (or until removed) and are destroyed in reverse order of
// attachment. Nodes leave the tree (and detach themselves) before their world goes.
#include <cstdint>
#include <memory>
#include <typeindex>
#include <utility>
#include <vector>

class World3D {
public:
    World3D();
    ~World3D();
    World3D(const World3D&) = delete;
    World3D& operator=(const World3D&) = delete;

    // Distinct for every world made in this run.
    uint64_t get_id() const { return _id; }

    template <class T>
    T* attachment() const {
        for (auto& a : _attachments)
            if (a.first == std::type_index(typeid(T))) return static_cast<T*>(a.second.get());
        return nullptr;
    }
    // Replaces an attachment of the same type.
    template <class T>
    T* set_attachment(std::shared_ptr<T> value) {
        T* raw = value.get();
        remove_attachment<T>();
        _attachments.emplace_back(std::type_index(typeid(T)), std::shared_ptr<void>(std::move(value)));
        return raw;
    }
    template <class T, class... A>
    T& get_or_create_attachment(A&&... args) {
        if (T* t = attachment<T>()) return *t;
        return *set_attachment(std::make_shared<T>(std::forward<A>(args)...));
    }
    template <class T>
    void remove_attachment() {
        for (size_t i = 0; i < _attachments.size(); ++i) {
            if (_attachments[i].first == std::type_index(typeid(T))) {
                auto keep = std::move(_attachments[i].second);  // destroyed after the list is consistent
                _attachments.erase(_attachments.begin() + ptrdiff_t(i));
                return;
            }
        }
    }

private:
    uint64_t _id;
    std::vector<std::pair<std::type_index, std::shared_ptr<void>>> _attachments;
};
