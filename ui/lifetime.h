#pragma once

#include <utility>

// Creates an object that lives until the process ends and is never deleted
// (the output port object, the parameter sender, the filter-type boxes' proxy
// style). Every such object is made here, so the leak checker's suppressions
// can name exactly this function.
template <typename T, typename... Args>
__attribute__((noinline)) T* createForProcessLifetime(Args&&... args) {
    return new T(std::forward<Args>(args)...);
}
