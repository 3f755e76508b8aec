#pragma once
// A drawing layer: the controls below it are drawn and hit in order of the layers' levels
// (higher over lower; the default layer of controls outside any layer is 0), whatever their
// place in the tree.
#include "engine/core/math.h"
#include "engine/scene/node.h"

class CanvasLayer : public Node {
public:
    explicit CanvasLayer(std::string name = "CanvasLayer", int layer = 1) : Node(std::move(name)), _layer(layer) {}

    void set_layer(int layer) { _layer = layer; }
    int get_layer() const { return _layer; }
    void set_visible(bool on) { _visible = on; }
    bool is_visible() const { return _visible; }
    void show() { set_visible(true); }
    void hide() { set_visible(false); }
    // Shifts everything drawn in the layer (canvas pixels).
    void set_offset(Vec2 o) { _offset = o; }
    Vec2 get_offset() const { return _offset; }

protected:
    std::unique_ptr<Node> _copy_self() const override {
        auto c = std::make_unique<CanvasLayer>(get_name(), _layer);
        _copy_into(*c);
        c->_visible = _visible;
        c->_offset = _offset;
        return c;
    }

private:
    int _layer;
    bool _visible = true;
    Vec2 _offset{0.0};
};
