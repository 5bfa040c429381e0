// The marks of what the core's shared library exports. It is built with
// hidden visibility, so a user sees only what carries one of them:
//   XELT_CORE_API       the public interface, declared in the installed headers
//   XELT_CORE_INTERNAL  internal code the project's own tests, benchmarks and
//                       tool reach; declared only in detail/ headers, which
//                       are not installed, and free to change in any release
// On ELF a symbol is exported and imported alike, so one spelling serves
// the library's build, its users and a static build.
#pragma once

#if defined(__GNUC__) || defined(__clang__)
#define XELT_CORE_API [[gnu::visibility("default")]]
#else
#define XELT_CORE_API
#endif
#define XELT_CORE_INTERNAL XELT_CORE_API
