#include "track/decor.h"

void Decor::rebuild() {
    // Everything below the scatterer is its own placement.
    while (get_child_count() > 0) {
        Node* c = get_child(-1);
        remove_child(c).reset();
    }
}

std::unique_ptr<Node> Decor::_copy_self() const {
    auto c = std::make_unique<Decor>();
    Node3D::_copy_into(*c);
    static_cast<DecorSettings&>(*c) = *this;
    c->extra_blocked = extra_blocked;
    return c;
}
