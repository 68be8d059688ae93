// SPDX-License-Identifier: MIT
// The root classes: CObject (tagged allocation) and CCmdTarget (message tables).
#pragma once

#include <cstddef>

#include "view/winsys/message_map.h"
#include "view/winsys/types.h"

namespace winsys {

// Where a tagged allocation was made.
struct DebugTag {
    const char* file;
    int line;
};

// Tagged blocks still alive, for leak checks in debug builds and tests.
std::size_t LiveTaggedBlocks();
// The tag of the latest block made by DEBUG_NEW.
DebugTag LastTaggedAllocation();
// Makes the next tagged allocation give nothing, as an exhausted heap would.
void FailNextTaggedAllocation();

} // namespace winsys

class CObject {
public:
    virtual ~CObject() = default;

    // The debug allocation: the block remembers the file and line that made
    // it. It gives null instead of throwing when the heap has nothing left.
    static void* operator new(std::size_t size, winsys::DebugTag tag) noexcept;
    static void operator delete(void* block, winsys::DebugTag tag) noexcept;
    static void* operator new(std::size_t size);
    static void operator delete(void* block) noexcept;

protected:
    CObject() = default;
};

#define DEBUG_NEW new (winsys::DebugTag{__FILE__, __LINE__})

class CCmdTarget : public CObject {
public:
    // Sends a message through this object's tables; false when no table has
    // an entry for it.
    bool DispatchMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);
    // Routes a plain command through this object's tables.
    BOOL OnCmdMsg(UINT id, UINT code = 0);

    virtual const winsys::MessageMap* GetMessageMap() const { return &messageMap; }
    static const winsys::MessageMap messageMap;
};
