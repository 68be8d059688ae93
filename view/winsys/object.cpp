// SPDX-License-Identifier: MIT
#include "view/winsys/object.h"

#include <cstdlib>
#include <new>

namespace winsys {
namespace {

// Every CObject block starts with this header, so a tagged block can be told
// from a plain one when it is deleted.
struct alignas(std::max_align_t) BlockHeader {
    // Only the pointer is kept, so the string must outlive the block, as `__FILE__` literals do;
    // null in plain blocks.
    const char* file;
    int line;
    bool tagged;
};

std::size_t g_liveTagged = 0;
bool g_failNext = false;
DebugTag g_lastTag{nullptr, 0};

void* Allocate(std::size_t size, const char* file, int line, bool tagged) noexcept {
    // The header's alignment pads its size to a multiple of `max_align_t`, so the object placed
    // after it is aligned too.
    void* raw = std::malloc(sizeof(BlockHeader) + size);
    if (raw == nullptr)
        return nullptr;
    auto* header = static_cast<BlockHeader*>(raw);
    *header = BlockHeader{file, line, tagged};
    if (tagged) {
        ++g_liveTagged;
        g_lastTag = DebugTag{file, line};
    }
    return header + 1;
}

void Release(void* block) noexcept {
    if (block == nullptr)
        return;
    auto* header = static_cast<BlockHeader*>(block) - 1;
    // The header decides, not the operator called: an ordinary `delete` of a DEBUG_NEW object
    // arrives through the untagged form.
    if (header->tagged)
        --g_liveTagged;
    std::free(header);
}

} // namespace

std::size_t LiveTaggedBlocks() {
    return g_liveTagged;
}

DebugTag LastTaggedAllocation() {
    return g_lastTag;
}
void FailNextTaggedAllocation() {
    g_failNext = true;
}

const MessageEntry* FindEntry(const MessageMap* map, UINT message, WPARAM wParam) {
    // Starting at the most derived table lets a class's entry hide its base's; within one table
    // the first match wins.
    for (; map != nullptr; map = map->base) {
        for (const MessageEntry* e = map->first; e != map->last; ++e) {
            if (e->message != message)
                continue;
            // Only commands look at `wParam`: id 5 with code 1 packs to 0x10005, which an entry
            // for id 5 and code 0 passes over.
            if (message == WM_COMMAND &&
                (CommandCodeOf(wParam) != e->code || CommandIdOf(wParam) < e->idFirst ||
                 CommandIdOf(wParam) > e->idLast))
                continue;
            return e;
        }
    }
    return nullptr;
}

} // namespace winsys

void* CObject::operator new(std::size_t size, winsys::DebugTag tag) noexcept {
    // One failure per request; untagged allocations neither see nor clear the flag.
    if (winsys::g_failNext) {
        winsys::g_failNext = false;
        // Being `noexcept`, this form may return null: the new expression then skips the
        // constructor and yields null.
        return nullptr;
    }
    return winsys::Allocate(size, tag.file, tag.line, true);
}

// Runs only when a constructor throws after the tagged `new`.
void CObject::operator delete(void* block, winsys::DebugTag) noexcept {
    winsys::Release(block);
}

void* CObject::operator new(std::size_t size) {
    void* block = winsys::Allocate(size, nullptr, 0, false);
    if (block == nullptr)
        throw std::bad_alloc();
    return block;
}

void CObject::operator delete(void* block) noexcept {
    winsys::Release(block);
}

const winsys::MessageMap CCmdTarget::messageMap{nullptr};

// `result` is left untouched when no entry matches.
bool CCmdTarget::DispatchMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    const winsys::MessageEntry* entry = winsys::FindEntry(GetMessageMap(), message, wParam);
    if (entry == nullptr)
        return false;
    result = entry->thunk(*this, wParam, lParam);
    return true;
}

// TRUE means that an entry was found; the handler's own result is dropped.
BOOL CCmdTarget::OnCmdMsg(UINT id, UINT code) {
    LRESULT ignored = 0;
    return DispatchMessage(WM_COMMAND, winsys::MakeCommandWParam(id, code), 0, ignored) ? TRUE
                                                                                        : FALSE;
}
