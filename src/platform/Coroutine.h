#pragma once

// The one place that picks the coroutine header: libc++ 13 still ships it as experimental.
// <version> first: it says which standard library this is, before anything else is included.
#include <version>

#if defined(_LIBCPP_VERSION) && _LIBCPP_VERSION < 14000
#include <experimental/coroutine>
namespace mj::coro {
using std::experimental::coroutine_handle;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
}  // namespace mj::coro
#else
#include <coroutine>
namespace mj::coro {
using std::coroutine_handle;
using std::suspend_always;
using std::suspend_never;
}  // namespace mj::coro
#endif
