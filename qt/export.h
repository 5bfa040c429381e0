// The marks of what the Qt part's shared library exports (see
// host/export.h for the core's):
//   XELT_QT_API       the public interface, declared in the installed headers
//   XELT_QT_INTERNAL  internal code the project's own tests, benchmarks and
//                     tool reach, declared in detail/ headers or namespaces;
//                     free to change in any release
//   XELT_QT_NAMESPACE_API  a public namespace's meta-object
#pragma once

#if defined(__GNUC__) || defined(__clang__)
#define XELT_QT_API [[gnu::visibility("default")]]
#else
#define XELT_QT_API
#endif
#define XELT_QT_INTERNAL XELT_QT_API
// The same for the meta-object of a namespace (Q_NAMESPACE_EXPORT), which
// stands in the middle of a declaration, where only the GNU spelling may.
#if defined(__GNUC__) || defined(__clang__)
#define XELT_QT_NAMESPACE_API __attribute__((visibility("default")))
#else
#define XELT_QT_NAMESPACE_API
#endif
