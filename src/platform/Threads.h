#pragma once

namespace mj {

// Whether this build can start threads. A browser build without them runs the work that
// would go to a thread in slices of the frame loop instead.
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
inline constexpr bool kHasThreads = false;
#else
inline constexpr bool kHasThreads = true;
#endif

}  // namespace mj
