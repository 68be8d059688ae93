// SPDX-License-Identifier: MIT
#include "view/winsys/trace.h"

#include <cstdio>
#include <string>

namespace winsys {
namespace {

// Formats a trace or a failed assertion as one line of text and hands it to a replaceable sink or,
// with none set, to standard error. Emit does this for both public calls and looks the sink up
// each time, so a change applies from the next line.
std::function<void(std::string_view)>& Sink() {
    static std::function<void(std::string_view)> sink;
    return sink;
}

// Tags name the source file without its folders, as a developer reads them.
std::string_view BaseName(const char* file) {
    std::string_view path(file);
    auto slash = path.find_last_of('/');
    // "view/winsys/wnd.cpp" gives "wnd.cpp"; a path without a slash comes back whole.
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

void Emit(const char* file, int line, std::string_view text) {
    std::string out(BaseName(file));
    out += '(' + std::to_string(line) + "): ";
    out += text;
    // Text that already ends in a newline gets no second one.
    if (out.empty() || out.back() != '\n')
        out += '\n';
    if (Sink()) {
        Sink()(out);
        return;
    }
    std::fputs(out.c_str(), stderr);
}

} // namespace

void Trace(const char* file, int line, TraceCategory, unsigned, std::string_view text) {
    Emit(file, line, text);
}

void AssertFailed(const char* file, int line, std::string_view expression) {
    Emit(file, line, "assertion failed: " + std::string(expression));
}

void SetTraceSink(std::function<void(std::string_view)> sink) {
    Sink() = std::move(sink);
}

} // namespace winsys
