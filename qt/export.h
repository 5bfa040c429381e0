// The marks of what the Qt part's shared library exports (see
// host/export.h for the core's):
//   XELT_QT_API       the public interface, declared in the installed headers
//   XELT_QT_INTERNAL  internal code the project's own tests, benchmarks and
//                     tool reach, declared in detail/ headers or namespaces;
//                     free to change in any release
#pragma once

#if defined(__GNUC__) || defined(__clang__)
#define XELT_QT_API [[gnu::visibility("default")]]
#else
#define XELT_QT_API
#endif
#define XELT_QT_INTERNAL XELT_QT_API
