#pragma once
// The coroutine support of the standard library: <coroutine>, or where the library is older (the
// page's: emscripten's libc++ 13) its <experimental/coroutine>, whose types are then named in std
// as C++20 names them.
#if __has_include(<coroutine>)
#include <coroutine>
#else
#include <experimental/coroutine>
namespace std {
using experimental::coroutine_handle;
using experimental::noop_coroutine;
using experimental::noop_coroutine_handle;
using experimental::suspend_always;
using experimental::suspend_never;
}  // namespace std
#endif
