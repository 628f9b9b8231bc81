#pragma once

// One object of type T per thread, made on the thread's first call: the
// thread's caches and scratch buffers. Tag tells the objects of one type
// apart (a type of the caller's own, usually a struct declared at the call).
//
// With MinGW-w64's GCC 12 the destructor of a thread_local object runs after
// the emulated thread-local storage that holds it was freed, now and then
// crashing a thread as it ends. There the object is kept until the process
// ends instead of being destroyed with its thread.

namespace wurlo {

template <class T, class Tag>
[[nodiscard]] T& perThread() {
#if defined(__MINGW32__)
    thread_local T* object = nullptr;
    if (object == nullptr) object = new T();
    return *object;
#else
    thread_local T object;
    return object;
#endif
}

}  // namespace wurlo
