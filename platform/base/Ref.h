#pragma once

#include <memory>

namespace base {

// Objects with reference semantics are shared; weak references are weak pointers, so a
// released object really is gone.
template<typename T> using Ref = std::shared_ptr<T>;

template<typename T> using WeakRef = std::weak_ptr<T>;

template<typename T, typename... Args> Ref<T> makeRef(Args&&... args)
{
    return std::make_shared<T>(std::forward<Args>(args)...);
}

// A weak reference typed as the class itself rather than the base that owns the shared state, for
// callbacks that must not keep `this` alive: `auto weak = base::weakSelf(this);` then
// `if (auto self = weak.lock())`. Empty when called before the object is shared (in its constructor).
template<typename T> WeakRef<T> weakSelf(T* self)
{
    return std::static_pointer_cast<T>(self->weak_from_this().lock());
}

// Lets only T call a method that takes a PassKey<T>.
template<typename T> class PassKey {
    friend T;
    constexpr PassKey() = default;
};

} // namespace base

using base::Ref;
using base::WeakRef;
