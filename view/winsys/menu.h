// SPDX-License-Identifier: MIT
// Menus: the system menu of a window, which the backend shows as a menu bar.
#pragma once

#include <string>
#include <vector>

#include "view/winsys/types.h"

class CWnd;

class CMenu {
public:
    struct Item {
        UINT flags = MF_STRING;
        UINT id = 0;
        std::u16string text; // "&Close\tAlt+F4": mnemonic, tab, shortcut
    };

    explicit CMenu(CWnd* owner = nullptr) : m_owner(owner) {}

    BOOL AppendMenu(UINT flags, UINT_PTR id = 0, const char16_t* text = nullptr);
    const std::vector<Item>& Items() const { return m_items; }

private:
    CWnd* m_owner;
    std::vector<Item> m_items;
};
