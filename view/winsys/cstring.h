// SPDX-License-Identifier: MIT
// UTF-16 text, as the window system takes it; the backend converts at its edge.
#pragma once

#include <string>
#include <string_view>

#include "view/winsys/types.h"

class CString {
public:
    CString() = default;
    CString(const char16_t* text) : m_text(text != nullptr ? text : u"") {}
    CString(std::u16string_view text) : m_text(text) {}

    // Loads string `id` from the program's string table; on failure the
    // string is left empty and the result is FALSE.
    BOOL LoadString(UINT id);
    BOOL IsEmpty() const { return m_text.empty() ? TRUE : FALSE; }
    operator const char16_t*() const { return m_text.c_str(); }
    std::u16string_view View() const { return m_text; }

    friend bool operator==(const CString&, const CString&) = default;

private:
    std::u16string m_text;
};
