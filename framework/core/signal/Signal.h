#pragma once
// A small list of callbacks kept by id; emit calls them in ascending id order.
#include <exception>
#include <functional>
#include <map>

template <typename... Args>
class Signal {
public:
    using Callback = std::function<void(Args...)>;

    int connect(Callback callback) {
        slots_.emplace(++lastId_, std::move(callback));
        return lastId_;
    }

    template <typename Object>
    int connect_member(Object* object, void (Object::*member)(Args...)) {
        return connect([object, member](Args... args) { (object->*member)(args...); });
    }

    template <typename Object>
    int connect_member(Object* object, void (Object::*member)(Args...) const) {
        return connect([object, member](Args... args) { (object->*member)(args...); });
    }

    void disconnect(int id) { slots_.erase(id); }
    void disconnect_all() { slots_.clear(); }

    // An empty callback raises std::bad_function_call.
    void emit(Args... args) const {
        for (const auto& [id, callback] : slots_)
            callback(args...);
    }

    // Like emit, but a callback that throws does not stop the others: `onError` gets its exception.
    template <typename OnError>
    void emit_each(OnError&& onError, Args... args) const {
        for (const auto& [id, callback] : slots_) {
            try {
                callback(args...);
            } catch (...) {
                onError(std::current_exception());
            }
        }
    }

private:
    std::map<int, Callback> slots_;
    int lastId_ = 0;
};
