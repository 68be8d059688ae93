// SPDX-License-Identifier: MIT
#include "view/winsys/menu.h"

#include "view/winsys/wnd.h"

// Appends an item to a menu and tells the owning window, if any, so that the menu on show can
// follow.
BOOL CMenu::AppendMenu(UINT flags, UINT_PTR id, const char16_t* text) {
    Item item;
    item.flags = flags;
    // A separator has id 0 and no text, whatever was passed.
    item.id = (flags & MF_SEPARATOR) != 0 ? 0 : UINT(id);
    if ((flags & MF_SEPARATOR) == 0 && text != nullptr)
        item.text = text;
    m_items.push_back(std::move(item));
    if (m_owner != nullptr)
        m_owner->SystemMenuChanged();
    return TRUE;
}
