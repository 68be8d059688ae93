// SPDX-License-Identifier: MIT
// Memory that a display server maps too: an anonymous file of the program's
// own, sized and mapped, whose descriptor goes to the server with a request.
#pragma once

#include <cstddef>
#include <string>

namespace winsys {

// `bytes` of it, mapped for reading and writing, with `fd` open on the file
// for the caller to send and close; null, with the reason and no descriptor
// left open, when it cannot be had.
void* MapSharedMemory(const char* name, std::size_t bytes, int& fd, std::string& whyNot);

} // namespace winsys
