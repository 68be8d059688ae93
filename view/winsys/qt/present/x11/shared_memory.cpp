// SPDX-License-Identifier: MIT
#include "view/winsys/qt/present/x11/shared_memory.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace winsys {
namespace {

// A failed system call, by its name and errno's text.
std::string CallFailed(const char* call) {
    return std::string(call) + ": " + std::strerror(errno);
}

} // namespace

void* MapSharedMemory(const char* name, std::size_t bytes, int& fd, std::string& whyNot) {
    // Close-on-exec keeps the descriptor out of programs this one starts.
    fd = memfd_create(name, MFD_CLOEXEC);
    if (fd < 0) {
        whyNot = "cannot create the shared memory (" + CallFailed("memfd_create") + ")";
        return nullptr;
    }
    // Stays MAP_FAILED if sizing fails, so one test below covers both failures.
    void* mapped = MAP_FAILED;
    // The new file is empty, and touching a mapped page past its end raises SIGBUS: it is sized
    // before it is mapped.
    if (ftruncate(fd, off_t(bytes)) != 0)
        whyNot = "cannot size the shared memory (" + CallFailed("ftruncate") + ")";
    else if (mapped = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
             mapped == MAP_FAILED)
        whyNot = "cannot map the shared memory (" + CallFailed("mmap") + ")";
    if (mapped != MAP_FAILED)
        return mapped;
    // The reason is already written, so close may change errno.
    close(fd);
    fd = -1;
    return nullptr;
}

} // namespace winsys
