/*
 * Keeps a node's children, names, groups, metas and processing wishes consistent while nodes join,
 * leave and move within a SceneTree. Adding a child makes its name unique, stores, numbers and
 * indexes it, then walks the subtree twice: once to enter the tree and once to ready it. Removal
 * runs the exit walk while the links still stand, detaches, and only then reports tree_exited.
 * Handlers run in the middle of these walks and may change the tree, so the code checks its state
 * again after calling them. Off the tree, frees and deferred calls go to a shared, locked orphan
 * queue instead of the tree.
 */
#include "engine/scene/node.h"

#include "engine/core/log.h"
#include "engine/scene/node_3d.h"
#include "engine/scene/scene_tree.h"
#include "engine/scene/orphan_queue.h"

#include <algorithm>
#include <typeinfo>
#include <unordered_map>

// Children by name, and the next number to try per base name, so that adding thousands of
// equally named children stays linear.
struct Node::ChildIndex {
    std::unordered_map<std::string, Node*> by_name;
    // A hint for where the search starts, not a promise that the number is free;
    // _unique_child_name still tests each candidate.
    std::unordered_map<std::string, int> next_suffix;
};

namespace {

// Replaces the characters that get_node_or_null and paths treat specially, so "a/b.c" becomes
// "a_b_c" and no name can be read as "..", "%Name" or two path parts. An empty name becomes
// "Node".
std::string valid_name(const std::string& name) {
    std::string out = name;
    for (char& c : out)
        if (c == '/' || c == ':' || c == '@' || c == '%' || c == '.' || c == '"') c = '_';
    if (out.empty()) out = "Node";
    return out;
}

// Splits "Name12" into "Name" and 12; no digits gives -1.
void split_number(const std::string& name, std::string& base, int& number) {
    size_t end = name.size();
    while (end > 0 && name[end - 1] >= '0' && name[end - 1] <= '9') --end;
    // A name made only of digits has no base, so it stays whole. More than nine digits also stay
    // whole, which keeps std::stoi and the later number + 1 within int.
    if (end == name.size() || end == 0 || name.size() - end > 9) {
        base = name;
        number = -1;
        return;
    }
    base = name.substr(0, end);
    number = std::stoi(name.substr(end));
}

// The whole string must match, and case counts. For "*ab" against "aab", the star first takes
// nothing, 'b' then fails on the second 'a', and the retry lets the star swallow one character so
// that "ab" fits.
bool glob_match(const char* p, const char* s) {
    // Iterative '*' / '?' matching with one backtrack point.
    const char* star = nullptr;
    const char* retry = nullptr;
    while (*s) {
        if (*p == '*') {
            star = p++;
            retry = s;
        } else if (*p == '?' || *p == *s) {
            ++p;
            ++s;
        } else if (star) {
            // Only the latest star needs to be remembered: it takes one more character and the
            // rest of the pattern starts over behind it.
            p = star + 1;
            s = ++retry;
        } else {
            return false;
        }
    }
    while (*p == '*') ++p;
    return *p == 0;
}

}  // namespace

Node::Node(std::string name) : _name(valid_name(name)) {}

// A node destroyed while still inside a tree reports itself to that tree here, but _exit_tree and
// the exit signals do not run on this path. The children go in the destructor body, while this
// node's other members still exist.
Node::~Node() {
    if (_tree) _tree->_node_exited(this);
    _children.clear();
}

// The base versions only leave a mark, and an override that calls them leaves it too. The node's
// list state and its place in the list do not change here.
void Node::_process(double) { _base_called[SceneTree::LIST_PROCESS] = true; }
void Node::_physics_process(double) { _base_called[SceneTree::LIST_PHYSICS] = true; }
void Node::_input(const InputEvent&) { _base_called[SceneTree::LIST_INPUT] = true; }
void Node::_unhandled_input(const InputEvent&) { _base_called[SceneTree::LIST_UNHANDLED_INPUT] = true; }

// --- Names

void Node::set_name(const std::string& name) {
    std::string n = valid_name(name);
    if (n == _name) return;
    if (_parent) {
        // The old name must leave the index before _name changes, since the index is searched by
        // that name. This also frees its number: with siblings Car, Car2 and Car3, renaming Car3
        // to "Car" yields "Car3" again, and renamed is still emitted.
        _parent->_unindex_child(this);
        _name = _parent->_unique_child_name(n, this);
        _parent->_index_child(this);
    } else {
        _name = n;
    }
    renamed.emit();
}

// Returns the wanted name if it is free or held by `except`. Otherwise it counts up from the
// name's own number, or from 2: a taken "Car" tries "Car2", a taken "Car7" tries "Car8". The
// remembered next number can push the start further up.
std::string Node::_unique_child_name(const std::string& wanted, const Node* except) const {
    Node* holder = _get_child_by_name(wanted);
    if (!holder || holder == except) return wanted;
    std::string base;
    int number;
    split_number(wanted, base, number);
    int n = std::max(number + 1, 2);
    if (_child_index) {
        auto it = _child_index->next_suffix.find(base);
        if (it != _child_index->next_suffix.end()) n = std::max(n, it->second);
    }
    for (;; ++n) {
        std::string candidate = base + std::to_string(n);
        Node* h = _get_child_by_name(candidate);
        if (!h || h == except) {
            if (_child_index) _child_index->next_suffix[base] = n + 1;
            return candidate;
        }
    }
}

// Expects the child's name to be unique among its siblings already; an equal name would replace
// the other child's entry.
void Node::_index_child(Node* child) {
    if (!_child_index) _child_index = std::make_unique<ChildIndex>();
    _child_index->by_name[child->_name] = child;
}

void Node::_unindex_child(Node* child) {
    if (!_child_index) return;
    auto it = _child_index->by_name.find(child->_name);
    // The entry is erased only if it points to this child, so a sibling registered under the same
    // name keeps its entry.
    if (it != _child_index->by_name.end() && it->second == child) _child_index->by_name.erase(it);
    // A freed number may be handed out again.
    std::string base;
    int number;
    split_number(child->_name, base, number);
    auto s = _child_index->next_suffix.find(base);
    // Lowers the hint to the freed number: with a next number of 9, removing "Car4" sets it to 4.
    // The search may then pass over names still in use, which _unique_child_name skips one by one.
    if (s != _child_index->next_suffix.end() && number >= 2 && number < s->second) s->second = number;
}

Node* Node::_get_child_by_name(const std::string& name) const {
    if (!_child_index) return nullptr;
    auto it = _child_index->by_name.find(name);
    return it == _child_index->by_name.end() ? nullptr : it->second;
}

// Each child caches its position, which get_index, is_before and remove_child read without
// searching. Every insertion, removal or move must therefore renumber from the first position that
// changed.
void Node::_renumber_children(size_t from) {
    for (size_t i = from; i < _children.size(); ++i) _children[i]->_index = int(i);
}

// Collects the ancestors upwards and writes them out from the top. Inside a tree the path starts
// with a slash, as in "/root/Main/Car"; off the tree the topmost name comes first without one, as
// in "Main/Car".
std::string Node::get_path() const {
    std::vector<const Node*> chain;
    for (const Node* n = this; n; n = n->_parent) chain.push_back(n);
    std::string out;
    for (size_t i = chain.size(); i-- > 0;) {
        if (_tree || i + 1 != chain.size()) out += "/";
        out += chain[i]->_name;
    }
    if (!_tree && !out.empty() && out[0] == '/') out.erase(0, 1);
    return out;
}

bool Node::is_ancestor_of(const Node* node) const {
    if (!node) return false;
    for (const Node* p = node->_parent; p; p = p->_parent)
        if (p == this) return true;
    return false;
}

// Lifts the deeper node to the other's depth, then climbs with both until they share a parent,
// where the sibling indices decide. If lifting makes them meet, one is an ancestor of the other
// and the one that began shallower comes first.
bool Node::is_before(const Node* other) const {
    if (!other || other == this) return false;
    int da = 0, db = 0;
    for (const Node* p = _parent; p; p = p->_parent) ++da;
    for (const Node* p = other->_parent; p; p = p->_parent) ++db;
    const bool this_shallower = da < db;
    const Node* a = this;
    const Node* b = other;
    while (da > db) {
        a = a->_parent;
        --da;
    }
    while (db > da) {
        b = b->_parent;
        --db;
    }
    if (a == b) return this_shallower;  // an ancestor comes before its descendants
    while (a->_parent != b->_parent) {
        a = a->_parent;
        b = b->_parent;
        if (!a || !b) return false;  // different trees
    }
    return a->_index < b->_index;
}

// --- Children

Node* Node::add_child(std::unique_ptr<Node> child, int index) {
    if (!child) {
        log_error("Node: add_child ohne Knoten unter '%s'", _name.c_str());
        return nullptr;
    }
    Node* c = child.get();
    if (c == this || c->is_ancestor_of(this)) {
        // The caller handed us our own ancestor; it cannot be owned twice, so let it go.
        log_error("Node: '%s' kann nicht unter sich selbst eingefügt werden", c->_name.c_str());
        (void)child.release();
        return nullptr;
    }
    if (c->_parent) {
        log_error("Node: '%s' hat schon einen Elternknoten", c->_name.c_str());
        (void)child.release();
        return nullptr;
    }
    // The name is settled before the child is linked and indexed, so the lookup sees only the
    // existing siblings and needs no exception.
    c->_name = _unique_child_name(c->_name, nullptr);
    size_t at = (index < 0 || size_t(index) > _children.size()) ? _children.size() : size_t(index);
    _children.insert(_children.begin() + ptrdiff_t(at), std::move(child));
    _renumber_children(at);
    c->_parent = this;
    _index_child(c);
    // The new parent changes what the child's global transform is based on, so cached transforms
    // are marked stale before any enter handler can read them.
    if (Node3D* n3 = c->as_node_3d()) n3->_propagate_dirty();
    if (_tree) {
        // The whole subtree enters before any of it is readied, so _ready can rely on the nodes
        // below it being in the tree. An enter handler may have taken the child out again, in
        // which case ready is skipped.
        c->_propagate_enter_tree(_tree);
        if (c->_tree) c->_propagate_ready();
    }
    return c;
}

void Node::add_sibling(std::unique_ptr<Node> sibling) {
    if (!_parent) {
        log_error("Node: '%s' hat keinen Elternknoten für add_sibling", _name.c_str());
        return;
    }
    _parent->add_child(std::move(sibling), _index + 1);
}

std::unique_ptr<Node> Node::remove_child(Node* child) {
    if (!child || child->_parent != this) {
        log_error("Node: remove_child: kein Kind von '%s'", _name.c_str());
        return nullptr;
    }
    bool was_inside = child->_tree != nullptr;
    // Exit handlers run while the child is still linked, so they can still reach its parent,
    // siblings and path.
    if (was_inside) child->_propagate_exit_tree();
    if (child->_parent != this) return nullptr;  // an exit handler moved it elsewhere
    // The index is read only after the exit walk, because a handler may have added or removed
    // siblings.
    size_t at = size_t(child->_index);
    std::unique_ptr<Node> out = std::move(_children[at]);
    _children.erase(_children.begin() + ptrdiff_t(at));
    _renumber_children(at);
    _unindex_child(child);
    child->_parent = nullptr;
    child->_index = -1;
    // tree_exited comes after the detach, so its handlers see a node without a parent.
    if (was_inside) child->_propagate_after_exit();
    return out;
}

void Node::move_child(Node* child, int to_index) {
    if (!child || child->_parent != this) {
        log_error("Node: move_child: kein Kind von '%s'", _name.c_str());
        return;
    }
    int n = int(_children.size());
    if (to_index < 0) to_index += n;
    // A negative index counts from the end, and the result is clamped rather than rejected. It
    // names the position after the move: in A, B, C, D, moving A to 2 gives B, C, A, D, and -1
    // moves it to the end.
    to_index = std::clamp(to_index, 0, n - 1);
    int from = child->_index;
    if (from == to_index) return;
    auto item = std::move(_children[size_t(from)]);
    _children.erase(_children.begin() + from);
    _children.insert(_children.begin() + to_index, std::move(item));
    _renumber_children(size_t(std::min(from, to_index)));
    if (_tree) _tree->_tree_order_changed();
}

void Node::reparent(Node* new_parent, bool keep_global_transform) {
    if (!new_parent || !_parent) {
        log_error("Node: reparent von '%s' nicht möglich", _name.c_str());
        return;
    }
    if (new_parent == this || is_ancestor_of(new_parent)) {
        log_error("Node: '%s' kann nicht unter sich selbst verschoben werden", _name.c_str());
        return;
    }
    Node3D* n3 = as_node_3d();
    Transform3D global;
    // The global transform has to be read under the old parent, as remove_child cuts the chain it
    // depends on. It is set again only after the node hangs under the new parent.
    if (n3 && keep_global_transform) global = n3->get_global_transform();
    std::unique_ptr<Node> self = _parent->remove_child(this);
    if (!self) return;
    new_parent->add_child(std::move(self));
    if (n3 && keep_global_transform) n3->set_global_transform(global);
}

Node* Node::get_child(int index) const {
    int n = int(_children.size());
    if (index < 0) index += n;
    if (index < 0 || index >= n) return nullptr;
    return _children[size_t(index)].get();
}

std::vector<Node*> Node::get_children() const {
    std::vector<Node*> out;
    out.reserve(_children.size());
    for (auto& c : _children) out.push_back(c.get());
    return out;
}

// --- Lookup

Node* Node::_scene_scope() const {
    // An explicit owner wins. Without one, the climb stops just below the tree's root, or at the
    // topmost ancestor when off the tree.
    if (Node* o = get_owner()) return o;
    const Node* n = this;
    const Node* root = _tree ? _tree->get_root() : nullptr;
    while (n->_parent && n->_parent != root) n = n->_parent;
    return const_cast<Node*>(n);
}

Node* Node::_find_unique(const std::string& name) const {
    // Looks at all direct children of a node before descending, and the scope node itself is not
    // tested. Children are pushed in reverse so that the stack yields them in order.
    auto search = [&name](const Node* scope) -> Node* {
        std::vector<const Node*> stack{scope};
        while (!stack.empty()) {
            const Node* n = stack.back();
            stack.pop_back();
            for (size_t i = n->_children.size(); i-- > 0;) {
                Node* c = n->_children[i].get();
                if (c->_unique_name && c->_name == name) return c;
            }
            for (size_t i = n->_children.size(); i-- > 0;) stack.push_back(n->_children[i].get());
        }
        return nullptr;
    };
    if (Node* found = search(_scene_scope())) return found;
    // Adds something only when the owner is not an ancestor of this node; otherwise the first
    // search already covered this subtree.
    return search(this);
}

Node* Node::get_node_or_null(const std::string& path) const {
    if (path.empty()) return nullptr;
    const Node* cur = this;
    size_t pos = 0;
    if (path[0] == '/') {
        const Node* top = this;
        while (top->_parent) top = top->_parent;
        size_t end = path.find('/', 1);
        std::string first = path.substr(1, end == std::string::npos ? std::string::npos : end - 1);
        // A lone "/" names the topmost node. In a longer absolute path the first part must equal
        // that node's name, so "/root/Main" fails under any other top.
        if (first.empty()) return end == std::string::npos ? const_cast<Node*>(top) : nullptr;
        if (top->_name != first) return nullptr;
        cur = top;
        if (end == std::string::npos) return const_cast<Node*>(cur);
        pos = end + 1;
    }
    // A path ending in a slash leaves pos equal to the size, where substr still gives an empty
    // part, so "A/" finds the same node as "A". Stepping above the top or missing a name makes cur
    // null and ends the walk.
    while (cur && pos <= path.size()) {
        size_t end = path.find('/', pos);
        std::string part = path.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
        if (part.empty() || part == ".") {
        } else if (part == "..") {
            cur = cur->_parent;
        } else if (part[0] == '%') {
            // The unique name is looked up from the node reached so far, so in "%Panel/Label" the
            // second part is a plain child lookup below Panel.
            cur = cur->_find_unique(part.substr(1));
        } else {
            cur = cur->_get_child_by_name(part);
        }
        if (end == std::string::npos) break;
        pos = end + 1;
    }
    return const_cast<Node*>(cur);
}

Node* Node::get_node(const std::string& path) const {
    Node* n = get_node_or_null(path);
    if (!n) log_error("Node: '%s' nicht gefunden (von '%s')", path.c_str(), get_path().c_str());
    return n;
}

// A child is tested before its descendants, and its whole branch before the next sibling, so a
// deep match in the first branch beats a direct child further on.
Node* Node::find_child(const std::string& pattern, bool recursive) const {
    for (auto& c : _children) {
        if (glob_match(pattern.c_str(), c->_name.c_str())) return c.get();
        if (recursive)
            if (Node* r = c->find_child(pattern, true)) return r;
    }
    return nullptr;
}

std::vector<Node*> Node::find_children(const std::string& pattern, bool recursive) const {
    std::vector<Node*> out;
    for (auto& c : _children) {
        if (glob_match(pattern.c_str(), c->_name.c_str())) out.push_back(c.get());
        if (recursive) {
            auto sub = c->find_children(pattern, true);
            out.insert(out.end(), sub.begin(), sub.end());
        }
    }
    return out;
}

// The owner is kept as an object id, not a pointer, and get_owner looks it up on each call. Null
// clears it.
void Node::set_owner(Node* owner) { _owner = owner ? owner->get_instance_id() : ObjectId{}; }

Node* Node::get_owner() const { return static_cast<Node*>(Object::from_id(_owner)); }

// --- Groups

void Node::add_to_group(const std::string& group) {
    // A second add is ignored, so one removal is enough to leave the group both here and in the
    // tree.
    if (is_in_group(group)) return;
    _groups.push_back(group);
    if (_tree) _tree->_group_add(group, this);
}

void Node::remove_from_group(const std::string& group) {
    auto it = std::find(_groups.begin(), _groups.end(), group);
    if (it == _groups.end()) return;
    _groups.erase(it);
    if (_tree) _tree->_group_remove(group, this);
}

bool Node::is_in_group(const std::string& group) const {
    return std::find(_groups.begin(), _groups.end(), group) != _groups.end();
}

// --- Metas

void Node::set_meta(const std::string& name, Variant value) {
    // The list is allocated with the first meta, so nodes without any carry just a null pointer.
    // Setting an existing name replaces the value and keeps its place in the list.
    if (!_metas) _metas = std::make_unique<std::vector<MetaEntry>>();
    for (auto& m : *_metas) {
        if (m.name == name) {
            m.value = std::move(value);
            return;
        }
    }
    _metas->push_back({name, std::move(value)});
}

Variant Node::get_meta(const std::string& name, const Variant& fallback) const {
    if (_metas)
        for (auto& m : *_metas)
            if (m.name == name) return m.value;
    return fallback;
}

bool Node::has_meta(const std::string& name) const {
    if (_metas)
        for (auto& m : *_metas)
            if (m.name == name) return true;
    return false;
}

void Node::remove_meta(const std::string& name) {
    if (!_metas) return;
    for (size_t i = 0; i < _metas->size(); ++i) {
        if ((*_metas)[i].name == name) {
            _metas->erase(_metas->begin() + ptrdiff_t(i));
            return;
        }
    }
}

std::vector<std::string> Node::get_meta_list() const {
    std::vector<std::string> out;
    if (_metas)
        for (auto& m : *_metas) out.push_back(m.name);
    return out;
}

// --- Processing

bool Node::_wants_list(int list) const {
    // The untested AUTO state counts as wanting the list, which gives an override its calls
    // without set_process. Off the tree the answer is false.
    return _tree && (_list_state[list] == STATE_AUTO || _list_state[list] == STATE_ON);
}

// The slot tells whether the node is listed already, so repeated calls neither add it twice nor
// remove it twice.
void Node::_update_list(int list) {
    if (!_tree) return;
    bool want = _wants_list(list);
    if (want && _list_slot[list] < 0) _tree->_list_add(list, this);
    if (!want && _list_slot[list] >= 0) _tree->_list_remove(list, this);
}

void Node::_set_list_state(int list, ProcessState state) {
    _list_state[list] = state;
    _update_list(list);
}

void Node::set_process(bool on) { _set_list_state(SceneTree::LIST_PROCESS, on ? STATE_ON : STATE_OFF); }
// Reports the node's wish, not whether it runs now: it can be true off the tree or while paused.
// can_process answers for the pause state.
bool Node::is_processing() const {
    auto s = _list_state[SceneTree::LIST_PROCESS];
    return s == STATE_ON || s == STATE_AUTO;
}
void Node::set_physics_process(bool on) { _set_list_state(SceneTree::LIST_PHYSICS, on ? STATE_ON : STATE_OFF); }
bool Node::is_physics_processing() const {
    auto s = _list_state[SceneTree::LIST_PHYSICS];
    return s == STATE_ON || s == STATE_AUTO;
}
void Node::set_process_input(bool on) { _set_list_state(SceneTree::LIST_INPUT, on ? STATE_ON : STATE_OFF); }
void Node::set_process_unhandled_input(bool on) {
    _set_list_state(SceneTree::LIST_UNHANDLED_INPUT, on ? STATE_ON : STATE_OFF);
}

void Node::set_process_priority(int priority) {
    if (_priority[0] == priority) return;
    _priority[0] = priority;
    // Only marks the list as out of order instead of sorting it here. A node that is not listed
    // just stores the number.
    if (_tree && _list_slot[SceneTree::LIST_PROCESS] >= 0) _tree->_lists[SceneTree::LIST_PROCESS].dirty = true;
}

void Node::set_physics_process_priority(int priority) {
    if (_priority[1] == priority) return;
    _priority[1] = priority;
    if (_tree && _list_slot[SceneTree::LIST_PHYSICS] >= 0) _tree->_lists[SceneTree::LIST_PHYSICS].dirty = true;
}

void Node::set_process_mode(ProcessMode mode) {
    _process_mode = mode;
    // Off the tree the resolved mode is left alone, because entering a tree works it out anew.
    if (_tree) _propagate_process_mode();
}

// Children with a mode of their own are skipped along with their subtrees, which resolve from that
// child. Under a node switched to DISABLED, an ALWAYS child and the children inheriting from it
// keep running.
void Node::_propagate_process_mode() {
    if (_process_mode != PROCESS_MODE_INHERIT)
        _resolved_mode = _process_mode;
    else
        _resolved_mode = _parent ? _parent->_resolved_mode : PROCESS_MODE_PAUSABLE;
    for (auto& c : _children)
        if (c->_process_mode == PROCESS_MODE_INHERIT) c->_propagate_process_mode();
}

bool Node::can_process() const {
    if (!_tree) return false;
    switch (_resolved_mode) {
        case PROCESS_MODE_DISABLED: return false;
        case PROCESS_MODE_ALWAYS: return true;
        case PROCESS_MODE_WHEN_PAUSED: return _tree->is_paused();
        default: return !_tree->is_paused();
    }
}

// --- Tree membership

void Node::_propagate_enter_tree(SceneTree* tree) {
    if (_tree) return;  // entered already (added by a handler during this walk)
    _tree = tree;
    World3D* own = _own_world_3d();
    // Relies on parents entering first: the parent's world and resolved mode are final by now, so
    // one step up is enough for both.
    _world = own ? own : (_parent ? _parent->_world : tree->get_world_3d());
    _resolved_mode = _process_mode != PROCESS_MODE_INHERIT ? _process_mode
                     : _parent                             ? _parent->_resolved_mode
                                                           : PROCESS_MODE_PAUSABLE;
    tree->_node_entered(this);
    _enter_tree();
    // Each handler may remove this node or move it to another tree, so the walk stops as soon as
    // _tree is no longer the tree it started with.
    if (_tree != tree) return;
    tree_entered.emit();
    if (_tree != tree) return;
    tree->node_added.emit(this);
    if (_tree != tree) return;
    if (_parent) _parent->child_entered_tree.emit(this);
    // Walks by index with the size read anew, since handlers may add children and invalidate
    // iterators. A child that a handler added has entered already and returns at once.
    for (size_t i = 0; i < _children.size() && _tree == tree; ++i) _children[i]->_propagate_enter_tree(tree);
}

void Node::_propagate_ready() {
    for (size_t i = 0; i < _children.size() && _tree; ++i) _children[i]->_propagate_ready();
    if (!_tree || _ready_done) return;
    // Set before the calls, so a nested ready walk started by _ready cannot run it twice. Leaving
    // the tree does not reset it, which is why a reparented node is not readied again.
    _ready_done = true;
    _ready();
    ready.emit();
}

void Node::_propagate_exit_tree() {
    SceneTree* tree = _tree;
    for (size_t i = _children.size(); i-- > 0;) {
        // A handler of a later child may have shrunk the list, so the index is checked again
        // before use.
        if (i >= _children.size()) continue;
        Node* c = _children[i].get();
        if (c->_tree) c->_propagate_exit_tree();
    }
    _exit_tree();
    tree_exiting.emit();
    tree->node_removed.emit(this);
    if (_parent) _parent->child_exiting_tree.emit(this);
    tree->_node_exited(this);
    // The tree and world pointers are cleared last, so _exit_tree and the exit signals can still
    // use them.
    _tree = nullptr;
    _world = nullptr;
}

void Node::_propagate_after_exit() {
    for (size_t i = _children.size(); i-- > 0;)
        if (i < _children.size()) _children[i]->_propagate_after_exit();
    tree_exited.emit();
}

void Node::_propagate_invalidate() {
    for (auto& c : _children) c->_propagate_invalidate();
    _invalidate_id();
}

// Works from the top down, as each child reads its parent's fresh value. A node with a world of
// its own keeps that one and passes it on.
void Node::_refresh_world() {
    if (!_tree) return;
    World3D* own = _own_world_3d();
    _world = own ? own : (_parent ? _parent->_world : _tree->get_world_3d());
    for (auto& c : _children) c->_refresh_world();
}

void Node::queue_free() {
    // The flag is set on the first call, so asking again queues nothing more.
    if (_queued_free) return;
    _queued_free = true;
    if (_tree) {
        _tree->_queue_free(this);
    } else {
        OrphanQueue& q = orphan_queue();
        std::lock_guard<std::mutex> lock(q.mutex);
        // Queues the id instead of the pointer, since the node may be gone before the queue is
        // worked off.
        q.frees.push_back(get_instance_id());
    }
}

void Node::call_deferred(std::function<void()> fn) {
    if (!fn) return;
    if (_tree) {
        _tree->_queue_deferred(get_instance_id(), true, std::move(fn));
    } else {
        OrphanQueue& q = orphan_queue();
        std::lock_guard<std::mutex> lock(q.mutex);
        q.calls.push_back({get_instance_id(), std::move(fn)});
    }
}

std::shared_ptr<Tween> Node::create_tween() {
    std::shared_ptr<Tween> t;
    if (_tree) {
        t = _tree->create_tween();
    } else {
        log_error("Node: create_tween auf '%s' außerhalb des Baums", _name.c_str());
        // The caller gets a tween of its own instead of null and can go on using the result, but
        // no tree has created it or knows of it here.
        t = std::make_shared<Tween>();
    }
    t->bind_node(this);
    return t;
}

// --- Templates

std::unique_ptr<Node> Node::_copy_self() const {
    auto c = std::make_unique<Node>(_name);
    _copy_into(*c);
    return c;
}

// Expects a copy without a parent, since writing _name directly bypasses the parent's name index.
// The owner, the children, the ready and queued-free flags and the signals are not carried over.
void Node::_copy_into(Node& copy) const {
    copy._name = _name;
    copy._groups = _groups;
    if (_metas) copy._metas = std::make_unique<std::vector<MetaEntry>>(*_metas);
    copy._priority[0] = _priority[0];
    copy._priority[1] = _priority[1];
    for (int l = 0; l < LIST_COUNT; ++l) copy._list_state[l] = _list_state[l];
    copy._process_mode = _process_mode;
    copy._unique_name = _unique_name;
}

std::unique_ptr<Node> Node::duplicate() const {
    // Maps each source node to its copy, so owners can be redirected once the whole subtree
    // exists.
    std::unordered_map<const Node*, Node*> made;
    std::function<std::unique_ptr<Node>(const Node*)> copy_tree = [&](const Node* src) -> std::unique_ptr<Node> {
        std::unique_ptr<Node> c = src->_copy_self();
        if (!c) return nullptr;
        // The types differ when a class inherits _copy_self from an ancestor; the copy is then of
        // that ancestor's type and lacks the fields of the class.
        if (typeid(*c) != typeid(*src))
            log_error("Node: '%s' wird ohne die Einstellungen seiner Klasse kopiert", src->_name.c_str());
        made[src] = c.get();
        // The copies are joined off the tree, so no enter or ready handlers run while the subtree
        // is built.
        for (auto& child : src->_children)
            if (auto cc = copy_tree(child.get())) c->add_child(std::move(cc));
        return c;
    };
    std::unique_ptr<Node> root = copy_tree(this);
    // Owners inside the copied subtree move over to their copies.
    for (auto& [src, dst] : made) {
        // An owner outside the copied subtree is not in the map, and that copy gets no owner from
        // here. If the copied root owned a label, the label's copy is owned by the root's copy.
        auto it = made.find(src->get_owner());
        if (it != made.end()) dst->set_owner(it->second);
    }
    return root;
}
