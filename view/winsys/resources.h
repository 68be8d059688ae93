// SPDX-License-Identifier: MIT
// The program's resources as data: dialog templates, the string table, icons
// and the version block. The program hands its table to the layer as it
// starts; the layer reads whichever table is in use.
#pragma once

#include <span>
#include <string_view>

#include "view/winsys/types.h"

namespace winsys {

enum class ControlKind {
    Icon,          // a static control showing an icon resource
    Text,          // a static text
    DefaultButton, // the push button that Enter presses
    Button,
};

// A control's kind says what it is and how it behaves, so it carries no style
// bits. Its position and size are in dialog units.
struct DialogControl {
    ControlKind kind = ControlKind::Text;
    int id = IDC_STATIC;
    std::u16string_view text;
    UINT iconId = 0; // for ControlKind::Icon
    short x = 0, y = 0, cx = 0, cy = 0;
};

// What the layer makes a window from. Dialog units are laid out with the
// toolkit's default font, and the window manager places the window, so a
// template names neither a font nor a position.
struct DialogTemplate {
    UINT id = 0;
    DWORD exStyle = 0;
    DWORD style = 0;
    short cx = 0, cy = 0; // dialog units
    std::u16string_view caption;
    std::span<const DialogControl> controls;
    // The client area in logical pixels when the window must have an exact
    // size whatever the font; zero lays it out from the dialog units.
    int clientWidth = 0;
    int clientHeight = 0;
};

struct StringResource {
    UINT id = 0;
    std::u16string_view text;
};

struct IconImage {
    int size = 0;                       // width = height, pixels
    std::span<const unsigned char> png; // the image, PNG-encoded, with alpha
};

struct IconResource {
    UINT id = 0;
    std::span<const IconImage> images;
};

// One string of the version block: "FileDescription", "ProductVersion", ...
struct VersionString {
    std::u16string_view key;
    std::u16string_view value;
};

// Any part may be left out, and is then empty.
struct ResourceTable {
    std::span<const DialogTemplate> dialogs = {};
    std::span<const StringResource> strings = {};
    std::span<const IconResource> icons = {};
    std::span<const VersionString> version = {};
    // The name the application takes when it is constructed without one. The
    // executable's file name is the lower-case command, not a name to show.
    std::u16string_view appName = {};
};

// The table in use; an empty one while none has been handed over.
const ResourceTable& Resources();

// Puts a table in use for as long as the object lives, then the one in use
// before it. The program hands over its own for the whole run; tests hand
// over tables of their own.
class ResourcesInUse {
public:
    explicit ResourcesInUse(const ResourceTable& table);
    ~ResourcesInUse();
    ResourcesInUse(const ResourcesInUse&) = delete;
    ResourcesInUse& operator=(const ResourcesInUse&) = delete;

private:
    const ResourceTable* m_previous;
};

const DialogTemplate* FindDialog(UINT id);
const StringResource* FindString(UINT id);
const IconResource* FindIcon(UINT id);
// A version string by key ("FileDescription"), or empty.
std::u16string_view FindVersionString(std::u16string_view key);

} // namespace winsys
