#pragma once
// Puts an Environment on its world (the first one in the tree wins).
#include "engine/render/environment.h"
#include "engine/scene/node.h"

#include <memory>

class RenderWorld;

class WorldEnvironment : public Node {
public:
    explicit WorldEnvironment(std::string name = "WorldEnvironment") : Node(std::move(name)) {}
    ~WorldEnvironment() override;
    void set_environment(std::shared_ptr<Environment> env) { _environment = std::move(env); }
    const std::shared_ptr<Environment>& get_environment() const { return _environment; }

protected:
    void _enter_tree() override;
    void _exit_tree() override;

private:
    std::shared_ptr<Environment> _environment;
    RenderWorld* _render_world = nullptr;
};
