#pragma once
// Observer connections. A connection made with a receiver ends by itself once the receiver is
// freed. Emitting is safe while slots connect, disconnect (themselves or others), free nodes or
// even destroy the signal: slots connected during an emit are called from the next emit on.
#include "engine/core/object.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

// Names one connection; 0 never does. Unique over the whole program.
using ConnectionId = uint64_t;

enum ConnectFlags : uint32_t {
    CONNECT_DEFAULT = 0,
    // The connection ends right before its first call.
    CONNECT_ONE_SHOT = 1,
};

namespace signal_detail {
inline ConnectionId next_connection_id() {
    static std::atomic<ConnectionId> counter{0};
    return ++counter;
}
}  // namespace signal_detail

// Extra arguments bound after the signal's own: bind_args(f, 3) called with (a) calls f(a, 3).
template <class F, class... Bound>
auto bind_args(F f, Bound... bound) {
    return [f = std::move(f), ... bound = std::move(bound)](auto&&... args) mutable {
        return f(std::forward<decltype(args)>(args)..., bound...);
    };
}

template <class... Args>
class Signal {
public:
    using Slot = std::function<void(Args...)>;

    Signal() = default;
    ~Signal() { _release(); }
    Signal(const Signal&) = delete;
    Signal& operator=(const Signal&) = delete;
    Signal(Signal&& o) noexcept : _impl(std::exchange(o._impl, nullptr)) {}
    Signal& operator=(Signal&& o) noexcept {
        if (this != &o) {
            _release();
            _impl = std::exchange(o._impl, nullptr);
        }
        return *this;
    }

    ConnectionId connect(Slot slot, uint32_t flags = CONNECT_DEFAULT) { return _add(ObjectId{}, false, std::move(slot), flags); }
    // Ends when `receiver` is freed.
    ConnectionId connect(const Object* receiver, Slot slot, uint32_t flags = CONNECT_DEFAULT) {
        return _add(receiver ? receiver->get_instance_id() : ObjectId{}, receiver != nullptr, std::move(slot), flags);
    }
    // A member function of the receiver, taking the signal's arguments.
    template <class T, class R, class... M>
    ConnectionId connect(T* receiver, R (T::*method)(M...), uint32_t flags = CONNECT_DEFAULT) {
        return connect(static_cast<const Object*>(receiver), [receiver, method](Args... a) { (receiver->*method)(a...); }, flags);
    }

    // True when the connection existed and is now gone.
    bool disconnect(ConnectionId id) {
        if (!_impl || id == 0) return false;
        auto& cs = _impl->conns;
        for (size_t i = 0; i < cs.size(); ++i) {
            if (cs[i]->id == id && cs[i]->active) {
                _drop(i);
                return true;
            }
        }
        return false;
    }
    // Ends every connection made with this receiver; returns how many.
    int disconnect_receiver(const Object* receiver) {
        if (!_impl || !receiver) return 0;
        ObjectId rid = receiver->get_instance_id();
        int n = 0;
        auto& cs = _impl->conns;
        for (size_t i = cs.size(); i-- > 0;) {
            if (cs[i]->active && cs[i]->has_receiver && cs[i]->receiver == rid) {
                _drop(i);
                ++n;
            }
        }
        return n;
    }
    void disconnect_all() {
        if (!_impl) return;
        auto& cs = _impl->conns;
        for (size_t i = cs.size(); i-- > 0;) _drop(i);
    }

    bool is_connected(ConnectionId id) const {
        if (!_impl || id == 0) return false;
        for (auto& c : _impl->conns)
            if (c->id == id) return _live(*c);
        return false;
    }
    bool is_connected_to(const Object* receiver) const {
        if (!_impl || !receiver) return false;
        ObjectId rid = receiver->get_instance_id();
        for (auto& c : _impl->conns)
            if (c->has_receiver && c->receiver == rid && _live(*c)) return true;
        return false;
    }
    // Connections that would still be called (freed receivers do not count).
    int get_connection_count() const {
        if (!_impl) return 0;
        int n = 0;
        for (auto& c : _impl->conns) n += _live(*c) ? 1 : 0;
        return n;
    }
    bool has_connections() const { return get_connection_count() > 0; }

    void emit(Args... args) {
        Impl* im = _impl;
        if (!im || im->conns.empty()) return;
        ++im->refs;
        ++im->emitting;
        const size_t n = im->conns.size();
        for (size_t i = 0; i < n && !im->signal_gone; ++i) {
            Conn* c = im->conns[i].get();  // stays allocated: removal waits for the outermost emit
            if (!c->active) continue;
            if (c->has_receiver && !Object::is_valid(c->receiver)) {
                c->active = false;
                im->dirty = true;
                continue;
            }
            if (c->one_shot) {
                c->active = false;
                im->dirty = true;
            }
            c->slot(args...);
        }
        --im->emitting;
        if (--im->refs == 0) {
            delete im;
            return;
        }
        if (im->emitting == 0 && im->dirty) _compact(im);
    }
    void operator()(Args... args) { emit(std::forward<Args>(args)...); }

private:
    struct Conn {
        ConnectionId id;
        ObjectId receiver;
        bool has_receiver;
        bool one_shot;
        bool active;
        Slot slot;
    };
    struct Impl {
        uint32_t refs = 1;
        uint32_t emitting = 0;
        bool signal_gone = false;
        bool dirty = false;
        std::vector<std::unique_ptr<Conn>> conns;
    };

    static bool _live(const Conn& c) { return c.active && (!c.has_receiver || Object::is_valid(c.receiver)); }

    ConnectionId _add(ObjectId receiver, bool has_receiver, Slot slot, uint32_t flags) {
        if (!slot) return 0;
        if (has_receiver && !Object::is_valid(receiver)) return 0;
        if (!_impl) _impl = new Impl();
        if (_impl->emitting == 0 && _impl->dirty) _compact(_impl);
        ConnectionId id = signal_detail::next_connection_id();
        _impl->conns.push_back(std::unique_ptr<Conn>(
            new Conn{id, receiver, has_receiver, (flags & CONNECT_ONE_SHOT) != 0, true, std::move(slot)}));
        return id;
    }
    void _drop(size_t i) {
        if (_impl->emitting > 0) {
            _impl->conns[i]->active = false;
            _impl->dirty = true;
        } else {
            _impl->conns.erase(_impl->conns.begin() + ptrdiff_t(i));
        }
    }
    static void _compact(Impl* im) {
        auto& cs = im->conns;
        size_t w = 0;
        for (size_t r = 0; r < cs.size(); ++r) {
            if (_live(*cs[r])) {
                if (w != r) cs[w] = std::move(cs[r]);
                ++w;
            }
        }
        cs.resize(w);
        im->dirty = false;
    }
    void _release() {
        if (!_impl) return;
        _impl->signal_gone = true;
        if (--_impl->refs == 0) delete _impl;
        _impl = nullptr;
    }

    Impl* _impl = nullptr;
};
