/*
 * Runs a tree of nodes frame by frame: process_pass and physics_pass call the nodes' hooks through
 * per-hook lists, then advance timers and tweens, while push_input hands events through the input
 * lists. Changes that would disturb a running pass (deferred calls, frees, scene swaps) are only
 * queued and are carried out by end_of_frame. Nodes report entering and leaving, which keeps lists
 * and groups in step with the tree. Lists and groups are sorted lazily: a change sets a dirty flag
 * and the next use sorts.
 */
#include "engine/scene/scene_tree.h"

#include "engine/core/log.h"
#include "engine/scene/orphan_queue.h"
#include "engine/scene/scene_registry.h"

#include <algorithm>

OrphanQueue& orphan_queue() {
    thread_local OrphanQueue q;
    return q;
}

namespace {
// Deferred calls that keep queueing more run for at most this many rounds per frame.
constexpr int MAX_FLUSH_ROUNDS = 64;
}  // namespace

SceneTree::SceneTree() : _world(std::make_shared<World3D>()), _root(std::make_unique<Node>("root")) {
    _rng.randomize();
    _root->_propagate_enter_tree(this);
    _root->_propagate_ready();
}

// A node outside a tree, or a null one, draws from the shared generator instead of a tree's own.
Rng& SceneTree::rng_of(const Node* node) {
    SceneTree* tree = node ? node->get_tree() : nullptr;
    return tree ? tree->rng() : Rng::chance();
}

SceneTree::~SceneTree() {
    // Everything leaves the tree while still whole, then goes.
    if (_root->_tree) {
        _root->_propagate_exit_tree();
        _root->_propagate_after_exit();
    }
    _root->_propagate_invalidate();
    _root.reset();
    _pending_scene.reset();
    _tweens.clear();
    _timers.clear();
    _deferred.clear();
    // The world's attachments (physics space, render lists) go while the tree is still whole.
    _world.reset();
}

// --- Scenes

bool SceneTree::change_scene_to(const std::string& path) {
    if (!SceneRegistry::has_scene(path)) {
        log_error("SceneTree: Szene '%s' ist nicht registriert", path.c_str());
        return false;
    }
    // The scene is built right away but swapped in by end_of_frame. If building fails, an earlier
    // pending change stays as it was; if it succeeds, it replaces that change.
    std::unique_ptr<Node> scene = SceneRegistry::instantiate(path);
    if (!scene) return false;
    _pending_scene = std::move(scene);
    _pending_path = path;
    _change_pending = true;
    return true;
}

// A null scene is accepted and acts like unload_current_scene.
void SceneTree::change_scene_to_node(std::unique_ptr<Node> scene) {
    _pending_scene = std::move(scene);
    _pending_path.clear();
    _change_pending = true;
}

bool SceneTree::reload_current_scene() {
    if (_current_path.empty()) {
        log_error("SceneTree: die aktuelle Szene hat keinen Pfad zum Neuladen");
        return false;
    }
    return change_scene_to(_current_path);
}

void SceneTree::unload_current_scene() {
    _pending_scene.reset();
    _pending_path.clear();
    // The flag is what tells "change to nothing" apart from "no change", since the pending scene
    // is null in both cases.
    _change_pending = true;
}

void SceneTree::_apply_scene_change() {
    // The request is taken out completely before any node code runs. A scene that asks for another
    // change while leaving or entering thereby sets a fresh request, which the next round of
    // end_of_frame picks up.
    _change_pending = false;
    std::unique_ptr<Node> next = std::move(_pending_scene);
    std::string path = std::move(_pending_path);
    _pending_path.clear();
    if (_current_scene) {
        // A local copy is needed because _node_exited clears _current_scene when that node leaves.
        // The old scene is destroyed before the new one enters, so the two never share the tree.
        Node* old = _current_scene;
        if (old->get_parent()) {
            std::unique_ptr<Node> up = old->get_parent()->remove_child(old);
            if (up) {
                up->_propagate_invalidate();
                up.reset();
            }
        }
    }
    _current_scene = nullptr;
    _current_path.clear();
    if (next) {
        Node* s = next.get();
        // Set before add_child, so code that runs while the scene enters already sees it as
        // current.
        _current_scene = s;
        _current_path = path;
        _root->add_child(std::move(next));
        // Entering may already have removed the scene again, in which case _current_scene no
        // longer matches and nothing is announced.
        if (_current_scene == s) scene_changed.emit(s);
    }
}

// --- Pause and groups

void SceneTree::set_paused(bool paused) { _paused = paused; }

// Returns a copy, which stays usable while the group changes; group_view returns the live list.
std::vector<Node*> SceneTree::get_nodes_in_group(const std::string& group) { return group_view(group); }

// The reference holds only until the group next changes: adding, removing or re-sorting alters the
// vector, and removing the last member destroys it.
const std::vector<Node*>& SceneTree::group_view(const std::string& group) {
    static const std::vector<Node*> none;
    auto it = _groups.find(group);
    if (it == _groups.end()) return none;
    Group& g = it->second;
    if (g.dirty) {
        std::stable_sort(g.nodes.begin(), g.nodes.end(), [](const Node* a, const Node* b) { return a->is_before(b); });
        g.dirty = false;
    }
    return g.nodes;
}

Node* SceneTree::get_first_node_in_group(const std::string& group) {
    auto it = _groups.find(group);
    if (it == _groups.end() || it->second.nodes.empty()) return nullptr;
    Group& g = it->second;
    if (!g.dirty) return g.nodes.front();
    // One pass finds the first node without sorting the whole group; the dirty flag stays set for
    // group_view.
    Node* best = g.nodes.front();
    for (Node* n : g.nodes)
        if (n->is_before(best)) best = n;
    return best;
}

int SceneTree::get_node_count_in_group(const std::string& group) const {
    auto it = _groups.find(group);
    return it == _groups.end() ? 0 : int(it->second.nodes.size());
}

bool SceneTree::has_group(const std::string& group) const { return get_node_count_in_group(group) > 0; }

void SceneTree::call_group(const std::string& group, const std::function<void(Node*)>& fn) {
    // Works on a snapshot, since fn may free nodes or change the group. The ids are taken up front
    // so that each pointer is checked before it is touched; nodes that left the tree or the group
    // meanwhile are skipped, and ones added meanwhile are not called.
    std::vector<Node*> nodes = get_nodes_in_group(group);
    std::vector<ObjectId> ids;
    ids.reserve(nodes.size());
    for (Node* n : nodes) ids.push_back(n->get_instance_id());
    for (size_t i = 0; i < nodes.size(); ++i) {
        if (!Object::is_valid(ids[i])) continue;
        Node* n = nodes[i];
        if (n->_tree == this && n->is_in_group(group)) fn(n);
    }
}

void SceneTree::_group_add(const std::string& group, Node* node) {
    Group& g = _groups[group];
    g.nodes.push_back(node);
    // A single member is in order by itself, so only a second one calls for sorting.
    if (g.nodes.size() > 1) g.dirty = true;
}

void SceneTree::_group_remove(const std::string& group, Node* node) {
    auto it = _groups.find(group);
    if (it == _groups.end()) return;
    auto& v = it->second.nodes;
    auto pos = std::find(v.begin(), v.end(), node);
    // Erasing keeps the order of the rest, so the dirty flag need not be set.
    if (pos != v.end()) v.erase(pos);
    if (v.empty()) _groups.erase(it);
}

void SceneTree::_tree_order_changed() {
    for (auto& l : _lists) l.dirty = true;
    for (auto& g : _groups) g.second.dirty = true;
}

// --- Membership and process lists

void SceneTree::_node_entered(Node* node) {
    ++_node_count;
    // Only lists the node wants take it in, so a pass does not visit nodes without a use for it.
    for (int l = 0; l < LIST_COUNT; ++l)
        if (node->_wants_list(l)) _list_add(l, node);
    for (const std::string& g : node->_groups) _group_add(g, node);
}

void SceneTree::_node_exited(Node* node) {
    --_node_count;
    for (int l = 0; l < LIST_COUNT; ++l)
        if (node->_list_slot[l] >= 0) _list_remove(l, node);
    for (const std::string& g : node->_groups) _group_remove(g, node);
    // Covers a current scene that is removed or freed directly rather than through a scene change.
    if (node == _current_scene) {
        _current_scene = nullptr;
        _current_path.clear();
    }
}

// members is unordered and exists for quick adding and removing; the calling order is in run,
// which _list_rebuild makes from it.
void SceneTree::_list_add(int list, Node* node) {
    ProcessList& L = _lists[list];
    node->_list_slot[list] = int(L.members.size());
    L.members.push_back(node);
    L.dirty = true;
}

void SceneTree::_list_remove(int list, Node* node) {
    ProcessList& L = _lists[list];
    int slot = node->_list_slot[list];
    if (slot < 0) return;
    // The last member fills the gap, so removal needs no search: taking A from [A, B, C] gives [C,
    // B], with C now in slot 0.
    Node* last = L.members.back();
    L.members[size_t(slot)] = last;
    last->_list_slot[list] = slot;
    L.members.pop_back();
    // Must follow the slot update above: when the node is itself the last member, that update
    // wrote its old slot back.
    node->_list_slot[list] = -1;
    if (node->_run_slot[list] >= 0) {
        // Leaves a null instead of erasing, because a walk may be going through run by index right
        // now.
        L.run[size_t(node->_run_slot[list])] = nullptr;
        node->_run_slot[list] = -1;
        L.holes = true;
    }
}

void SceneTree::_list_rebuild(int list) {
    ProcessList& L = _lists[list];
    if (L.dirty) {
        for (Node* n : L.run)
            if (n) n->_run_slot[list] = -1;
        const size_t count = L.members.size();
        // Example: 100 members in a tree of 700 nodes give 800 > 700, so the tree is walked; in a
        // tree of 1000 nodes the members are sorted instead.
        if (count > 64 && count * 8 > size_t(_node_count)) {
            // Many members (a freshly loaded scene): one walk yields tree order directly.
            L.run.clear();
            L.run.reserve(count);
            std::vector<Node*> stack{_root.get()};
            while (!stack.empty()) {
                Node* n = stack.back();
                stack.pop_back();
                if (n->_list_slot[list] >= 0) L.run.push_back(n);
                // Pushed last to first, so the first child is popped first and parents come before
                // their children.
                for (size_t i = n->_children.size(); i-- > 0;) stack.push_back(n->_children[i].get());
            }
        } else {
            L.run = L.members;
            std::sort(L.run.begin(), L.run.end(), [](const Node* a, const Node* b) { return a->is_before(b); });
        }
        if (list == LIST_PROCESS || list == LIST_PHYSICS) {
            int pi = list == LIST_PHYSICS ? 1 : 0;
            // Lower priority values run first. The sort is stable, so nodes of equal priority stay
            // in tree order.
            std::stable_sort(L.run.begin(), L.run.end(),
                             [pi](const Node* a, const Node* b) { return a->_priority[pi] < b->_priority[pi]; });
        }
    } else if (L.holes) {
        // Removing members does not change the order of the others, so closing the gaps is enough.
        L.run.erase(std::remove(L.run.begin(), L.run.end(), nullptr), L.run.end());
    } else {
        return;
    }
    // Positions have moved, and _list_remove relies on them to find the entry it must null.
    for (size_t i = 0; i < L.run.size(); ++i) L.run[i]->_run_slot[list] = int(i);
    L.dirty = false;
    L.holes = false;
}

// Calls `hook` on each node of the list that can process, first to last (last to first when
// `backward`), until `stop` says so. A node whose hook only reached the base class has nothing to
// do on that list: it comes off it.
template <class Stop, class Hook>
void SceneTree::_walk_list(int list, bool backward, Stop&& stop, Hook&& hook) {
    ProcessList& L = _lists[list];
    // Only the outermost walk rebuilds. A hook that starts a walk of the same list would otherwise
    // shift the entries under the outer loop. Nodes added during a walk therefore wait for a later
    // one.
    if (L.iterating == 0) _list_rebuild(list);
    ++L.iterating;
    const size_t n = L.run.size();
    for (size_t k = 0; k < n && !stop(); ++k) {
        const size_t i = backward ? n - 1 - k : k;
        Node* node = L.run[i];
        // Null marks a node that left the list during this walk or an enclosing one.
        if (!node || !node->can_process()) continue;
        node->_base_called[list] = false;
        hook(node);
        // The entry is compared before node is used again, because the hook may have removed or
        // freed it, which nulls the entry.
        if (L.run[i] == node && node->_base_called[list]) {
            node->_base_called[list] = false;
            if (node->_list_state[list] == Node::STATE_AUTO) node->_set_list_state(list, Node::STATE_AUTO_OFF);
        }
    }
    --L.iterating;
}

void SceneTree::_run_list(int list, double delta) {
    _walk_list(list, false, [] { return false; }, [list, delta](Node* node) {
        if (list == LIST_PROCESS)
            node->_process(delta);
        else
            node->_physics_process(delta);
    });
}

void SceneTree::_input_list(int list, const InputEvent& event) {
    // Runs backward, so the last node in tree order gets the event first, and stops as soon as one
    // marks it handled.
    _walk_list(list, true, [this] { return _input_handled; }, [list, &event](Node* node) {
        if (list == LIST_INPUT)
            node->_input(event);
        else
            node->_unhandled_input(event);
    });
}

// Offers the event in three stages: the nodes' _input, then the GUI, then _unhandled_input. Each
// stage runs only if no earlier one has handled the event.
void SceneTree::push_input(const InputEvent& event) {
    _input_handled = false;
    _input_list(LIST_INPUT, event);
    if (!_input_handled && gui_input && gui_input(event)) _input_handled = true;
    if (!_input_handled) _input_list(LIST_UNHANDLED_INPUT, event);
}

// --- Timers, tweens, watchers

std::shared_ptr<SceneTreeTimer> SceneTree::create_timer(double seconds, bool process_always, bool process_in_physics) {
    auto t = std::make_shared<SceneTreeTimer>();
    t->_time_left = seconds;
    t->_process_always = process_always;
    t->_process_in_physics = process_in_physics;
    _timers.push_back(t);
    return t;
}

std::shared_ptr<SceneTreeTimer> SceneTree::create_physics_step_timer(int steps) {
    auto t = std::make_shared<SceneTreeTimer>();
    // Zero or negative counts become 1, so the timer cannot fire in the step that creates it.
    if (steps < 1) steps = 1;
    t->_step_timer = true;
    t->_steps_left = steps;
    // The step in progress (if any) has the current number already, so it does not count.
    t->_fire_step = _physics_frames + uint64_t(steps);
    _timers.push_back(t);
    return t;
}

void SceneTree::wait_physics_steps(int steps, const Object* receiver, std::function<void()> fn) {
    auto t = create_physics_step_timer(steps);
    if (receiver)
        t->timeout.connect(receiver, std::move(fn));
    else
        t->timeout.connect(std::move(fn));
}

std::shared_ptr<Tween> SceneTree::create_tween() {
    auto t = std::make_shared<Tween>();
    _tweens.push_back(t);
    return t;
}

// Moves the live tweens bound to subtree or to a node below it out of this tree, to be handed to
// adopt_tweens. Call it while the bound nodes still hang under subtree; unbound tweens stay here.
std::vector<std::shared_ptr<Tween>> SceneTree::take_tweens_of(const Node* subtree) {
    std::vector<std::shared_ptr<Tween>> taken;
    if (!subtree) return taken;
    auto inside = [subtree](const std::shared_ptr<Tween>& t) {
        const Node* n = t->_bound_alive() ? t->_bound_node : nullptr;
        return t->is_valid() && n && (n == subtree || subtree->is_ancestor_of(n));
    };
    for (const std::shared_ptr<Tween>& t : _tweens)
        if (inside(t)) taken.push_back(t);
    std::erase_if(_tweens, inside);
    return taken;
}

void SceneTree::adopt_tweens(std::vector<std::shared_ptr<Tween>> tweens) {
    for (std::shared_ptr<Tween>& t : tweens)
        if (t && t->is_valid()) _tweens.push_back(std::move(t));
}

ConnectionId SceneTree::watch_subtree(Node* subtree, const Object* receiver, std::function<void(Node*)> fn) {
    if (!subtree || !fn) return 0;
    ObjectId sid = subtree->get_instance_id();
    auto slot = [sid, subtree, fn = std::move(fn)](Node* n) {
        // The id is checked first, as subtree may be gone by the time a node is added.
        if (Object::is_valid(sid) && subtree->is_ancestor_of(n)) fn(n);
    };
    return node_added.connect(receiver ? receiver : subtree, std::move(slot));
}

// Fires one timer; its slot is kept alive while the handlers run (they may add timers).
void SceneTree::_fire_timer(size_t i) {
    SceneTreeTimer* t = _timers[i].get();
    // Set before the handlers run, so the timer already counts as done if the timers are stepped
    // again from inside one.
    t->_fired = true;
    std::shared_ptr<SceneTreeTimer> keep = _timers[i];
    keep->timeout.emit();
}

void SceneTree::_sweep_timers() {
    _timers.erase(std::remove_if(_timers.begin(), _timers.end(),
                                 [](const std::shared_ptr<SceneTreeTimer>& t) { return t->_fired || t->_cancelled; }),
                  _timers.end());
}

void SceneTree::_step_timers(double delta, bool physics) {
    // The count is fixed up front, so timers that handlers add start with the next pass. Sweeping
    // waits until after the loop to keep the indices steady.
    const size_t n = _timers.size();
    bool any_done = false;
    for (size_t i = 0; i < n; ++i) {
        SceneTreeTimer* t = _timers[i].get();
        if (t->_cancelled || t->_fired) {
            any_done = true;
            continue;
        }
        if (t->_step_timer || t->_process_in_physics != physics) continue;
        if (_paused && !t->_process_always) continue;
        // With 0.05 s left and a delta of 0.016 s, the fourth pass takes it below zero and fires
        // it. The overshoot is dropped.
        t->_time_left -= delta;
        if (t->_time_left <= 0.0) {
            t->_time_left = 0.0;
            _fire_timer(i);
            any_done = true;
        }
    }
    if (any_done) _sweep_timers();
}

void SceneTree::_step_step_timers() {
    const size_t n = _timers.size();
    bool any_done = false;
    for (size_t i = 0; i < n; ++i) {
        SceneTreeTimer* t = _timers[i].get();
        if (!t->_step_timer || t->_fired || t->_cancelled) continue;
        // Compares absolute step numbers instead of counting down; the test comes first because
        // the unsigned subtraction would wrap. Pausing is not looked at here.
        t->_steps_left = t->_fire_step > _physics_frames ? int(t->_fire_step - _physics_frames) : 0;
        if (t->_steps_left == 0) {
            _fire_timer(i);
            any_done = true;
        }
    }
    if (any_done) _sweep_timers();
}

void SceneTree::_step_tweens(double delta, bool physics) {
    const size_t n = _tweens.size();
    bool any_dead = false;
    for (size_t i = 0; i < n; ++i) {
        // Holding a reference keeps the tween alive while its callbacks run, even if they change
        // the list.
        std::shared_ptr<Tween> tw = _tweens[i];
        if (!tw->is_valid()) {
            any_dead = true;
            continue;
        }
        if ((tw->_process_mode == Tween::TWEEN_PROCESS_PHYSICS) != physics) continue;
        if (!tw->_bound_alive()) {
            tw->kill();
            any_dead = true;
            continue;
        }
        if (!tw->_should_process(_paused)) continue;
        if (!tw->custom_step(delta)) any_dead = true;
    }
    if (any_dead)
        _tweens.erase(std::remove_if(_tweens.begin(), _tweens.end(),
                                     [](const std::shared_ptr<Tween>& t) { return !t->is_valid(); }),
                      _tweens.end());
}

// --- Deferred work

void SceneTree::call_deferred(std::function<void()> fn) {
    if (fn) _queue_deferred(ObjectId{}, false, std::move(fn));
}

void SceneTree::_queue_deferred(ObjectId owner, bool has_owner, std::function<void()> fn) {
    _deferred.push_back({owner, has_owner, std::move(fn)});
}

// Stores the id rather than the pointer, so a node that is destroyed before the queue runs, or
// queued twice, is not touched after its end.
void SceneTree::_queue_free(Node* node) { _free_queue.push_back(node->get_instance_id()); }

void SceneTree::_free_node(Node* node) {
    if (node == _root.get()) {
        log_error("SceneTree: die Wurzel kann nicht freigegeben werden");
        return;
    }
    Node* parent = node->get_parent();
    // A node without parent belongs to whoever holds its unique_ptr.
    if (!parent) return;
    std::unique_ptr<Node> up = parent->remove_child(node);
    if (up) {
        up->_propagate_invalidate();
        up.reset();
    }
}

void SceneTree::end_of_frame() {
    // A deferred call that reaches end_of_frame again returns here; the outer loop picks up
    // whatever it queued.
    if (_flushing) return;
    _flushing = true;
    OrphanQueue& oq = orphan_queue();
    // Each round runs deferred calls, then frees, then the scene change. A free requested by a
    // deferred call is thus done in the same round, while a call deferred during a free waits for
    // the next. Work left after the last round stays queued for the next frame.
    for (int round = 0; round < MAX_FLUSH_ROUNDS; ++round) {
        bool any = false;
        std::vector<OrphanQueue::Call> orphan_calls;
        std::vector<ObjectId> orphan_frees;
        {
            // The lock covers only the swap; the calls run without it, since they may queue more
            // themselves.
            std::lock_guard<std::mutex> lock(oq.mutex);
            orphan_calls.swap(oq.calls);
            orphan_frees.swap(oq.frees);
        }
        if (!_deferred.empty() || !orphan_calls.empty()) {
            any = true;
            // Taken out before running, so calls queued meanwhile go into the emptied _deferred
            // and not into the vector being looped over.
            std::vector<Deferred> batch = std::move(_deferred);
            _deferred.clear();
            for (auto& c : orphan_calls) batch.push_back({c.owner, true, std::move(c.fn)});
            // The owner is checked just before its call, because an earlier call in the batch may
            // have freed it.
            for (auto& d : batch)
                if (!d.has_owner || Object::is_valid(d.owner)) d.fn();
        }
        if (!_free_queue.empty() || !orphan_frees.empty()) {
            any = true;
            std::vector<ObjectId> batch = std::move(_free_queue);
            _free_queue.clear();
            batch.insert(batch.end(), orphan_frees.begin(), orphan_frees.end());
            for (ObjectId id : batch)
                if (Node* n = static_cast<Node*>(Object::from_id(id))) _free_node(n);
        }
        if (_change_pending) {
            any = true;
            _apply_scene_change();
        }
        if (!any) break;
    }
    _flushing = false;
}

// --- Passes

void SceneTree::process_pass(double delta) {
    _process_delta = delta;
    // Counts up before any callback, so all code in this pass sees the same frame number.
    ++_process_frames;
    process_frame.emit();
    _run_list(LIST_PROCESS, delta);
    _step_timers(delta, false);
    // Tweens come after the nodes, so a tweened value overrides what _process wrote in the same
    // frame.
    _step_tweens(delta, false);
}

void SceneTree::physics_pass(double delta) {
    _in_physics = true;
    // Must come before the callbacks: step timers created in them count from the number of the
    // step in progress.
    ++_physics_frames;
    physics_frame.emit();
    before_physics_callbacks.emit(delta);
    _run_list(LIST_PHYSICS, delta);
    after_physics_callbacks.emit(delta);
    _step_timers(delta, true);
    _step_tweens(delta, true);
    // Runs last, so waiting code resumes once the nodes, timers and tweens of that step are done.
    _step_step_timers();
    _in_physics = false;
}

// Only records the request and the exit code; the pass in progress carries on to its end.
void SceneTree::quit(int exit_code) {
    _quit = true;
    _exit_code = exit_code;
}
