#pragma once
// The scene tree's node: a name, a parent and ordered children that it owns.
//
// Life cycle inside a tree: enter (parents before children: _enter_tree, tree_entered, the
// tree's node_added, the parent's child_entered_tree), then ready once per lifetime (children
// before parents: _ready, ready), exit (children before parents, last child first: _exit_tree,
// tree_exiting, the parent's child_exiting_tree), then tree_exited.
//
// Processing: a node whose class overrides _process / _physics_process is processed without
// further ado, like any node after set_process(true). The tree finds out on the first call: the
// base implementation switches processing off, so an override must not call Node::_process (or
// must call set_process(true) explicitly). Idle nodes cost nothing per frame.
#include "engine/core/object.h"
#include "engine/core/signal.h"
#include "engine/core/variant.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class SceneTree;
class World3D;
class Node3D;
class Tween;
class InputEvent;

class Node : public Object {
public:
    enum ProcessMode {
        PROCESS_MODE_INHERIT,      // as the parent (the root counts as PAUSABLE)
        PROCESS_MODE_PAUSABLE,     // only while the tree is not paused
        PROCESS_MODE_WHEN_PAUSED,  // only while the tree is paused
        PROCESS_MODE_ALWAYS,       // paused or not
        PROCESS_MODE_DISABLED,     // never
    };

    explicit Node(std::string name = "Node");
    ~Node() override;

    // --- Signals
    Signal<> ready;
    Signal<> tree_entered;
    Signal<> tree_exiting;
    Signal<> tree_exited;
    Signal<Node*> child_entered_tree;
    Signal<Node*> child_exiting_tree;
    Signal<> renamed;

    // --- Overridables
    virtual void _enter_tree() {}
    virtual void _exit_tree() {}
    virtual void _ready() {}
    virtual void _process(double delta);
    virtual void _physics_process(double delta);
    // Input handlers (the input layer defines InputEvent); the tree calls them last child
    // first, children before parents; SceneTree::set_input_as_handled stops the round.
    virtual void _input(const InputEvent& event);
    virtual void _unhandled_input(const InputEvent& event);
    // The Node3D inside this node, if it is one (saves dynamic_cast in hot paths).
    virtual Node3D* as_node_3d() { return nullptr; }

    // --- Name and place
    const std::string& get_name() const { return _name; }
    // Characters that paths use (/ : @ % . ") become '_'; siblings get unique names ("Name2").
    void set_name(const std::string& name);
    Node* get_parent() const { return _parent; }
    int get_index() const { return _index; }
    // "/root/Main/Car" inside a tree, else relative to the topmost ancestor.
    std::string get_path() const;
    bool is_ancestor_of(const Node* node) const;
    // Tree order (depth first, parents before children): true when this comes before `other`.
    bool is_before(const Node* other) const;

    // --- Children
    // Takes ownership; index -1 appends, otherwise inserts before that index. Returns the child,
    // or null (with an error line) for an invalid child.
    Node* add_child(std::unique_ptr<Node> child, int index = -1);
    template <class T>
    T* add_child(std::unique_ptr<T> child, int index = -1) {
        T* raw = child.get();
        return add_child(std::unique_ptr<Node>(std::move(child)), index) ? raw : nullptr;
    }
    template <class T, class... A>
    T* create_child(A&&... args) {
        return add_child(std::make_unique<T>(std::forward<A>(args)...));
    }
    void add_sibling(std::unique_ptr<Node> sibling);
    // Gives the child back to the caller (it has left the tree when this returns).
    std::unique_ptr<Node> remove_child(Node* child);
    void move_child(Node* child, int to_index);
    // Moves this node under `new_parent` (leaving and entering the tree again, but not readied
    // again). A Node3D keeps its global transform when asked.
    void reparent(Node* new_parent, bool keep_global_transform = true);
    int get_child_count() const { return int(_children.size()); }
    // Negative indices count from the end; null when out of range.
    Node* get_child(int index) const;
    // A copy: safe while the children change.
    std::vector<Node*> get_children() const;
    // The children in order without a copy, for per-frame walks that add and remove none.
    class ChildView {
    public:
        using Owned = std::vector<std::unique_ptr<Node>>;
        class iterator {
        public:
            explicit iterator(Owned::const_iterator at) : _at(at) {}
            Node* operator*() const { return _at->get(); }
            iterator& operator++() {
                ++_at;
                return *this;
            }
            bool operator!=(const iterator& o) const { return _at != o._at; }

        private:
            Owned::const_iterator _at;
        };
        explicit ChildView(const Owned& owned) : _owned(owned) {}
        iterator begin() const { return iterator(_owned.begin()); }
        iterator end() const { return iterator(_owned.end()); }

    private:
        const Owned& _owned;
    };
    ChildView children() const { return ChildView(_children); }
    template <class T>
    std::vector<T*> get_children_as() const {
        std::vector<T*> out;
        for (auto& c : _children)
            if (T* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        return out;
    }

    // --- Lookup
    // "A/B", ".", "..", "/root/..." (absolute, inside a tree) and "%Name" (a unique-name node
    // of this node's scene) with further parts after it ("%Panel/Label").
    Node* get_node_or_null(const std::string& path) const;
    // As get_node_or_null, with an error line when nothing is found.
    Node* get_node(const std::string& path) const;
    bool has_node(const std::string& path) const { return get_node_or_null(path) != nullptr; }
    template <class T>
    T* get_node_as(const std::string& path) const {
        return dynamic_cast<T*>(get_node_or_null(path));
    }
    // First descendant (depth first, in order) whose name matches the pattern ('*' and '?'
    // wildcards); only the children when not recursive.
    Node* find_child(const std::string& pattern, bool recursive = true) const;
    std::vector<Node*> find_children(const std::string& pattern, bool recursive = true) const;
    template <class T>
    T* find_child_as(const std::string& pattern, bool recursive = true) const {
        return dynamic_cast<T*>(find_child(pattern, recursive));
    }
    // Marks the node so "%Name" finds it from anywhere in its scene.
    void set_unique_name_in_owner(bool on) { _unique_name = on; }
    bool is_unique_name_in_owner() const { return _unique_name; }
    // The scene this node belongs to, for "%Name" lookups. Unset, it is the topmost ancestor
    // below the tree's root.
    void set_owner(Node* owner);
    Node* get_owner() const;

    // --- Groups
    void add_to_group(const std::string& group);
    void remove_from_group(const std::string& group);
    bool is_in_group(const std::string& group) const;
    const std::vector<std::string>& get_groups() const { return _groups; }

    // --- Metas
    void set_meta(const std::string& name, Variant value);
    Variant get_meta(const std::string& name, const Variant& fallback = Variant()) const;
    bool has_meta(const std::string& name) const;
    void remove_meta(const std::string& name);
    std::vector<std::string> get_meta_list() const;

    // --- Processing
    void set_process(bool on);
    bool is_processing() const;
    void set_physics_process(bool on);
    bool is_physics_processing() const;
    void set_process_input(bool on);
    void set_process_unhandled_input(bool on);
    // Lower runs first; equal priorities run in tree order.
    void set_process_priority(int priority);
    int get_process_priority() const { return _priority[0]; }
    void set_physics_process_priority(int priority);
    int get_physics_process_priority() const { return _priority[1]; }
    void set_process_mode(ProcessMode mode);
    ProcessMode get_process_mode() const { return _process_mode; }
    // Whether the node runs now, given the pause state of its tree and its (inherited) mode.
    bool can_process() const;

    // --- Tree
    bool is_inside_tree() const { return _tree != nullptr; }
    SceneTree* get_tree() const { return _tree; }
    bool is_node_ready() const { return _ready_done; }
    // The world the node's 3D content belongs to (the nearest sub-viewport's, else the tree's).
    World3D* get_world_3d() const { return _world; }
    // Frees the node (and its subtree) at the end of the frame.
    void queue_free();
    bool is_queued_for_deletion() const { return _queued_free; }
    // Runs at the end of the frame, unless the node is freed before.
    void call_deferred(std::function<void()> fn);
    // A tween bound to this node: it pauses with the node and dies with it.
    std::shared_ptr<Tween> create_tween();

    // --- Templates
    // A copy of this subtree, off the tree: each node copies itself with _copy_self (name,
    // groups, metas, process settings, and what its class adds, such as a transform or a shared
    // mesh); children in order; owners inside the subtree point into the copy. Connections are
    // not copied. A built subtree kept off the tree thus serves as a template for instances.
    std::unique_ptr<Node> duplicate() const;

protected:
    // A childless copy of this node. A class with settings of its own overrides it:
    //   auto c = std::make_unique<MyNode>(); Base::_copy_into(*c); c->_field = _field; return c;
    // (Classes that do not override it copy as their nearest ancestor that does, with an error line.)
    virtual std::unique_ptr<Node> _copy_self() const;
    // Copies the settings Node knows onto `copy`.
    void _copy_into(Node& copy) const;

    // A node that has a world of its own (a sub-viewport) returns it; descendants use it.
    virtual World3D* _own_world_3d() { return nullptr; }
    // Re-reads the world of this subtree (a sub-viewport whose world changed calls it).
    void _refresh_world();

private:
    friend class SceneTree;
    enum ProcessState : uint8_t { STATE_AUTO, STATE_ON, STATE_OFF, STATE_AUTO_OFF };
    static constexpr int LIST_COUNT = 4;  // process, physics, input, unhandled input

    struct ChildIndex;
    struct MetaEntry {
        std::string name;
        Variant value;
    };

    std::string _unique_child_name(const std::string& wanted, const Node* except) const;
    void _index_child(Node* child);
    void _unindex_child(Node* child);
    void _renumber_children(size_t from);
    Node* _get_child_by_name(const std::string& name) const;
    Node* _find_unique(const std::string& name) const;
    Node* _scene_scope() const;

    void _propagate_enter_tree(SceneTree* tree);
    void _propagate_ready();
    void _propagate_exit_tree();
    void _propagate_after_exit();
    void _propagate_process_mode();
    void _propagate_invalidate();
    void _set_list_state(int list, ProcessState state);
    bool _wants_list(int list) const;
    void _update_list(int list);

    std::string _name;
    Node* _parent = nullptr;
    SceneTree* _tree = nullptr;
    World3D* _world = nullptr;
    ObjectId _owner;
    std::vector<std::unique_ptr<Node>> _children;
    std::unique_ptr<ChildIndex> _child_index;
    std::vector<std::string> _groups;
    std::unique_ptr<std::vector<MetaEntry>> _metas;
    int _index = -1;
    int _priority[2] = {0, 0};
    // Places in the tree's process lists: member slot and run slot, -1 when absent.
    int _list_slot[LIST_COUNT] = {-1, -1, -1, -1};
    int _run_slot[LIST_COUNT] = {-1, -1, -1, -1};
    ProcessState _list_state[LIST_COUNT] = {STATE_AUTO, STATE_AUTO, STATE_AUTO, STATE_AUTO};
    bool _base_called[LIST_COUNT] = {false, false, false, false};
    ProcessMode _process_mode = PROCESS_MODE_INHERIT;
    ProcessMode _resolved_mode = PROCESS_MODE_PAUSABLE;
    bool _ready_done = false;
    bool _queued_free = false;
    bool _unique_name = false;
};

// dynamic_cast with the engine's spelling.
template <class T>
T* cast(Node* n) {
    return dynamic_cast<T*>(n);
}
template <class T>
const T* cast(const Node* n) {
    return dynamic_cast<const T*>(n);
}
