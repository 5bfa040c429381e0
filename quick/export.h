// The marks of what the Qt Quick part's shared library exports (see
// host/export.h for the core's, qt/export.h for the widget's):
//   XELT_QUICK_API       the public interface, declared in the installed headers
//   XELT_QUICK_INTERNAL  internal code the project's own tests and benchmarks
//                        reach, declared in detail/ headers; free to change in
//                        any release
#pragma once

#if defined(__GNUC__) || defined(__clang__)
#define XELT_QUICK_API [[gnu::visibility("default")]]
#else
#define XELT_QUICK_API
#endif
#define XELT_QUICK_INTERNAL XELT_QUICK_API
