// SPDX-License-Identifier: MIT
// Debug trace and assertions. In builds with the trace (VELMORA_TRACE: the
// Debug build type, or asked for) each writes one line "file(line): text" to
// standard error and the program goes on; other builds compile them away.
#pragma once

#include <functional>
#include <string_view>

namespace winsys {

enum class TraceCategory { AppMsg };

void Trace(const char* file, int line, TraceCategory category, unsigned level,
           std::string_view text);
void AssertFailed(const char* file, int line, std::string_view expression);

// Receives every trace and assertion line in place of standard error while set
// (tests use it); an empty function restores standard error.
void SetTraceSink(std::function<void(std::string_view)> sink);

} // namespace winsys

inline constexpr winsys::TraceCategory traceAppMsg = winsys::TraceCategory::AppMsg;

#if defined(VELMORA_DEBUG)
#define TRACE(category, level, text)                                                               \
    ::winsys::Trace(__FILE__, __LINE__, (category), (level), (text))
#define ASSERT(expr) ((expr) ? (void)0 : ::winsys::AssertFailed(__FILE__, __LINE__, #expr))
#else
// The expressions stay compiled, unevaluated, so what only a trace or an
// assertion reads is still read.
#define TRACE(category, level, text)                                                               \
    ((void)sizeof(category), (void)sizeof(level), (void)sizeof(text))
#define ASSERT(expr) ((void)sizeof((expr) ? 1 : 0))
#endif
