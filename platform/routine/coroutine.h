// The coroutine support the routines are built on, as std::coroutine_handle and friends. The
// browser toolchain's library still ships them as <experimental/coroutine> in
// std::experimental; they are brought into std here so that one spelling builds everywhere.
#pragma once

#if __has_include(<coroutine>)
#include <coroutine>
#else
#include <experimental/coroutine>
namespace std {
using std::experimental::coroutine_handle;
using std::experimental::coroutine_traits;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
}  // namespace std
#endif
