// SPDX-License-Identifier: MIT
#include "view/winsys/resources.h"

#include "view/winsys/cstring.h"

namespace winsys {
namespace {

// Borrowed, not owned: a table handed over must outlive the ResourcesInUse that points here.
const ResourceTable* g_inUse = nullptr;

// Walks the items in order, so the first of two with the same id wins. The pointer leads into the
// table's own data.
template <class T>
const T* FindById(std::span<const T> items, UINT id) {
    for (const T& item : items)
        if (item.id == id)
            return &item;
    return nullptr;
}

} // namespace

const ResourceTable& Resources() {
    static const ResourceTable kNone;
    return g_inUse != nullptr ? *g_inUse : kNone;
}

ResourcesInUse::ResourcesInUse(const ResourceTable& table) : m_previous(g_inUse) {
    g_inUse = &table;
}
// Objects must end in the reverse order of their making, since each puts back the pointer it
// found.
ResourcesInUse::~ResourcesInUse() {
    g_inUse = m_previous;
}

const DialogTemplate* FindDialog(UINT id) {
    return FindById(Resources().dialogs, id);
}
const StringResource* FindString(UINT id) {
    return FindById(Resources().strings, id);
}
const IconResource* FindIcon(UINT id) {
    return FindById(Resources().icons, id);
}

std::u16string_view FindVersionString(std::u16string_view key) {
    for (const VersionString& s : Resources().version)
        if (s.key == key)
            return s.value;
    return {};
}

} // namespace winsys

// An unknown id also clears the old text, so no earlier string stays behind.
BOOL CString::LoadString(UINT id) {
    const winsys::StringResource* s = winsys::FindString(id);
    if (s == nullptr) {
        m_text.clear();
        return FALSE;
    }
    m_text = s->text;
    return TRUE;
}
