#pragma once
// The tree: a root node, the current scene under it, groups, timers, tweens and the per-frame
// passes. MainLoop drives the passes; tests may call them directly:
//   process_pass(delta)   nodes' _process by priority, then idle timers and tweens
//   physics_pass(delta)   before_physics_callbacks, nodes' _physics_process by priority,
//                         after_physics_callbacks, then physics timers, tweens and step timers
//   end_of_frame()        deferred calls, queued frees, then a pending scene change
#include "engine/core/rng.h"
#include "engine/core/signal.h"
#include "engine/scene/node.h"
#include "engine/scene/scene_tree_timer.h"
#include "engine/scene/tween.h"
#include "engine/scene/world_3d.h"

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class SceneTree {
public:
    static constexpr int PHYSICS_TICKS_PER_SECOND = 60;
    static constexpr double PHYSICS_STEP = 1.0 / PHYSICS_TICKS_PER_SECOND;

    SceneTree();
    ~SceneTree();
    SceneTree(const SceneTree&) = delete;
    SceneTree& operator=(const SceneTree&) = delete;

    // Every node that enters / leaves the tree.
    Signal<Node*> node_added;
    Signal<Node*> node_removed;
    // At the start of each pass.
    Signal<> process_frame;
    Signal<> physics_frame;
    // Around the nodes' physics callbacks of each physics step (delta = PHYSICS_STEP): the
    // physics layer steps its spaces and reports contacts here.
    Signal<double> before_physics_callbacks;
    Signal<double> after_physics_callbacks;
    // After a scene change put the new scene in place.
    Signal<Node*> scene_changed;

    Node* get_root() const { return _root.get(); }
    // The main world (sub-viewports have their own).
    World3D* get_world_3d() const { return _world.get(); }

    // --- Scenes
    Node* get_current_scene() const { return _current_scene; }
    // The registry path of the current scene ("" for one set as a node).
    const std::string& get_current_scene_path() const { return _current_path; }
    // Switches to a registered scene at the end of the frame (safe from any handler). False,
    // with an error line, when the path is not registered; the current scene stays.
    bool change_scene_to(const std::string& path);
    // Switches to a ready-made scene at the end of the frame.
    void change_scene_to_node(std::unique_ptr<Node> scene);
    // Makes a fresh instance of the current scene's path, at the end of the frame.
    bool reload_current_scene();
    // Frees the current scene at the end of the frame, leaving none.
    void unload_current_scene();

    // A frame-rate cap the running scene asks for (0: none); the main loop keeps it unless the
    // loop has a cap of its own (a window's).
    void set_max_fps(int fps) { _max_fps = fps < 0 ? 0 : fps; }
    int get_max_fps() const { return _max_fps; }

    // --- Pause
    void set_paused(bool paused);
    bool is_paused() const { return _paused; }

    // --- Groups (in tree order)
    // A copy: safe to walk while members join, leave or are freed.
    std::vector<Node*> get_nodes_in_group(const std::string& group);
    // The members themselves, without a copy; valid until the group next changes, so only for
    // walks that add, remove and free nothing.
    const std::vector<Node*>& group_view(const std::string& group);
    Node* get_first_node_in_group(const std::string& group);
    int get_node_count_in_group(const std::string& group) const;
    bool has_group(const std::string& group) const;
    // Calls fn on each member (members freed or removed meanwhile are skipped).
    void call_group(const std::string& group, const std::function<void(Node*)>& fn);

    // --- Timers and tweens
    // A one-shot timer; process_always keeps it running while paused; in physics it counts
    // physics time instead of frame time.
    std::shared_ptr<SceneTreeTimer> create_timer(double seconds, bool process_always = true,
                                                 bool process_in_physics = false);
    // Fires at the end of the n-th physics step from now (the step running now does not count).
    std::shared_ptr<SceneTreeTimer> create_physics_step_timer(int steps);
    // Shorthand: calls fn after n physics steps, unless `receiver` is freed before.
    void wait_physics_steps(int steps, const Object* receiver, std::function<void()> fn);
    std::shared_ptr<Tween> create_tween();
    // A subtree moves to another tree (a scene built on a loading thread in a tree of its own):
    // the tweens bound to its nodes leave this tree with it and run in the other one.
    std::vector<std::shared_ptr<Tween>> take_tweens_of(const Node* subtree);
    void adopt_tweens(std::vector<std::shared_ptr<Tween>> tweens);
    int get_tween_count() const { return int(_tweens.size()); }
    // One-shot timers not yet fired (physics step timers not counted).
    int get_timer_count() const { return int(_timers.size()); }

    // --- Watchers
    // fn(node) for each node entering the tree below `subtree` (not itself); ends when either
    // the subtree root or the receiver is freed.
    ConnectionId watch_subtree(Node* subtree, const Object* receiver, std::function<void(Node*)> fn);

    // --- Deferred work
    // Runs at the end of the frame.
    void call_deferred(std::function<void()> fn);

    // --- Input (the input layer's events)
    // _input over the nodes, then the UI hook, then _unhandled_input, until handled.
    void push_input(const InputEvent& event);
    void set_input_as_handled() { _input_handled = true; }
    bool is_input_handled() const { return _input_handled; }
    // The UI's turn between _input and _unhandled_input; returns true when it consumed the event.
    std::function<bool(const InputEvent&)> gui_input;

    // --- Passes
    void process_pass(double delta);
    void physics_pass(double delta = PHYSICS_STEP);
    void end_of_frame();
    double get_process_delta_time() const { return _process_delta; }
    double get_physics_process_delta_time() const { return PHYSICS_STEP; }
    uint64_t get_process_frames() const { return _process_frames; }
    uint64_t get_physics_frames() const { return _physics_frames; }
    // Between 0 and 1: how far real time is past the last physics step (display interpolation).
    double get_physics_interpolation_fraction() const { return _physics_fraction; }
    void set_physics_interpolation_fraction(double f) { _physics_fraction = f; }
    bool is_in_physics_pass() const { return _in_physics; }

    // --- Quit
    void quit(int exit_code = 0);
    bool is_quit_requested() const { return _quit; }
    int get_exit_code() const { return _exit_code; }

    // Nodes currently in the tree.
    int get_node_count() const { return _node_count; }

    // --- Chances
    // The scene's generator: every chance the scene's nodes take (drivers, items, crowds,
    // eruptions) comes from it, so a scene seeded with one number plays the same way again.
    // At random until the running scene seeds it (a race seeds it from its own seed).
    Rng& rng() { return _rng; }
    // The generator of the scene a node belongs to. A node outside any tree belongs to no scene:
    // it gets the program's unseeded one.
    static Rng& rng_of(const Node* node);

private:
    friend class Node;
    enum { LIST_PROCESS, LIST_PHYSICS, LIST_INPUT, LIST_UNHANDLED_INPUT, LIST_COUNT };
    struct ProcessList {
        std::vector<Node*> members;
        std::vector<Node*> run;
        bool dirty = false;  // needs sorting
        bool holes = false;  // has slots of nodes that left
        int iterating = 0;
    };
    struct Group {
        std::vector<Node*> nodes;
        bool dirty = false;
    };
    struct Deferred {
        ObjectId owner;
        bool has_owner;
        std::function<void()> fn;
    };

    void _list_add(int list, Node* node);
    void _list_remove(int list, Node* node);
    void _list_rebuild(int list);
    void _run_list(int list, double delta);
    void _input_list(int list, const InputEvent& event);
    template <class Stop, class Hook>
    void _walk_list(int list, bool backward, Stop&& stop, Hook&& hook);
    void _group_add(const std::string& group, Node* node);
    void _group_remove(const std::string& group, Node* node);
    void _tree_order_changed();
    void _node_entered(Node* node);
    void _node_exited(Node* node);
    void _queue_free(Node* node);
    void _queue_deferred(ObjectId owner, bool has_owner, std::function<void()> fn);
    void _free_node(Node* node);
    void _step_timers(double delta, bool physics);
    void _fire_timer(size_t index);
    void _sweep_timers();
    void _step_step_timers();
    void _step_tweens(double delta, bool physics);
    void _apply_scene_change();

    std::shared_ptr<World3D> _world;
    std::unique_ptr<Node> _root;
    Node* _current_scene = nullptr;
    std::string _current_path;
    ProcessList _lists[LIST_COUNT];
    std::unordered_map<std::string, Group> _groups;
    std::vector<std::shared_ptr<SceneTreeTimer>> _timers;
    std::vector<std::shared_ptr<Tween>> _tweens;
    int _max_fps = 0;
    std::vector<Deferred> _deferred;
    std::vector<ObjectId> _free_queue;
    Rng _rng;

    bool _change_pending = false;
    std::unique_ptr<Node> _pending_scene;
    std::string _pending_path;

    double _process_delta = 0.0;
    double _physics_fraction = 0.0;
    uint64_t _process_frames = 0;
    uint64_t _physics_frames = 0;
    int _node_count = 0;
    int _exit_code = 0;
    bool _paused = false;
    bool _quit = false;
    bool _in_physics = false;
    bool _input_handled = false;
    bool _flushing = false;
};
