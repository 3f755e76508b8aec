#pragma once
// A vector lent from a per-thread pool for one scope, empty when lent and emptied when given
// back, its storage kept. Per-frame drawing and layout build their temporary lists in these: once
// each list has grown to the largest size it meets, a frame allocates nothing. Scopes inside
// scopes borrow vectors of their own, so a function may call itself while it holds one.
#include <cstddef>
#include <memory>
#include <vector>

template <class T>
class Scratch {
public:
    Scratch() {
        auto& pool = _pool();
        if (pool.empty()) {
            _v = new std::vector<T>();
        } else {
            _v = pool.back().release();
            pool.pop_back();
        }
    }
    ~Scratch() {
        if (!_v) return;
        _v->clear();
        _pool().emplace_back(_v);
    }
    Scratch(Scratch&& o) noexcept : _v(o._v) { o._v = nullptr; }
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;
    Scratch& operator=(Scratch&&) = delete;

    std::vector<T>& get() { return *_v; }
    const std::vector<T>& get() const { return *_v; }
    std::vector<T>* operator->() { return _v; }
    std::vector<T>& operator*() { return *_v; }
    auto begin() { return _v->begin(); }
    auto end() { return _v->end(); }
    auto begin() const { return _v->cbegin(); }
    auto end() const { return _v->cend(); }
    size_t size() const { return _v->size(); }
    bool empty() const { return _v->empty(); }
    decltype(auto) operator[](size_t i) { return (*_v)[i]; }
    decltype(auto) operator[](size_t i) const { return (*_v)[i]; }

private:
    static std::vector<std::unique_ptr<std::vector<T>>>& _pool() {
        thread_local std::vector<std::unique_ptr<std::vector<T>>> pool;
        return pool;
    }
    std::vector<T>* _v = nullptr;
};
