// SPDX-License-Identifier: MIT
// The program's resources: its name, the two dialog templates, the string
// table, the icon and the version block, as data the window-system layer reads.
#include "res/resources.h"

#include "res/icon_images.h"
#include "res/resource.h"
#include "res/version.h"

namespace res {
namespace {

using winsys::ControlKind;
using winsys::DialogControl;
using winsys::DialogTemplate;
using winsys::IconImage;
using winsys::IconResource;
using winsys::StringResource;
using winsys::VersionString;

// Style bits of the two templates. The layer reads WS_SYSMENU (the window
// has a system menu) and WS_EX_APPWINDOW (it stands for the program on the
// desktop); the others tell a reader what kind of window each template is.
constexpr DWORD WS_POPUP = 0x80000000;
constexpr DWORD WS_VISIBLE = 0x10000000;
constexpr DWORD WS_CAPTION = 0x00C00000;
constexpr DWORD DS_MODALFRAME = 0x80;
constexpr DWORD DS_SETFONT = 0x40;
constexpr DWORD DS_FIXEDSYS = 0x0008;
constexpr DWORD DS_SHELLFONT = DS_SETFONT | DS_FIXEDSYS;

constexpr DWORD kMainStyle =
    WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SHELLFONT;
static_assert(kMainStyle == 0x90C800C8);

// The modal run shows the About box, so its template is not visible.
constexpr DWORD kAboutStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SHELLFONT;
static_assert(kAboutStyle == 0x80C800C8);

// The About box names the version by its first two numbers.
static_assert(kVersion[0] == 1 && kVersion[1] == 0, "the About text says Version 1.0");

constexpr DialogControl kAboutControls[] = {
    {.kind = ControlKind::Icon,
     .id = IDC_STATIC,
     .text = {},
     .iconId = IDR_MAINFRAME,
     .x = 14,
     .y = 14,
     .cx = 21,
     .cy = 20},
    {.kind = ControlKind::Text,
     .id = IDC_STATIC,
     .text = u"Velmora, Version 1.0",
     .iconId = 0,
     .x = 42,
     .y = 14,
     .cx = 114,
     .cy = 8},
    {.kind = ControlKind::DefaultButton,
     .id = IDOK,
     .text = u"OK",
     .iconId = 0,
     .x = 113,
     .y = 41,
     .cx = 50,
     .cy = 14},
};

constexpr DialogTemplate kDialogs[] = {
    {.id = IDD_ABOUTBOX,
     .exStyle = 0,
     .style = kAboutStyle,
     .cx = 170,
     .cy = 62,
     .caption = u"About Velmora",
     .controls = kAboutControls},
    // The frame paints exactly 600 x 400 pixels, so the main window's client
    // area has that size whatever the font makes of the dialog units.
    {.id = IDD_MAIN,
     .exStyle = WS_EX_APPWINDOW,
     .style = kMainStyle,
     .cx = 401,
     .cy = 247,
     .caption = u"Velmora",
     .controls = {},
     .clientWidth = 600,
     .clientHeight = 400},
};

constexpr StringResource kStrings[] = {
    {.id = IDS_ABOUTBOX, .text = u"&About Velmora..."},
};

constexpr VersionString kVersionStrings[] = {
    {u"FileDescription", u"Velmora"},  {u"FileVersion", kVersionText},
    {u"InternalName", u"Velmora.exe"}, {u"OriginalFilename", u"Velmora.exe"},
    {u"ProductVersion", kVersionText},
};

} // namespace

const winsys::ResourceTable& ProgramResources() {
    // The images live in another translation unit, as constant data, so the
    // table can be built whenever it is first asked for, static
    // initialisation included. The first four are the icon at scale 1; the
    // larger ones that follow give scaled screens an image made for their size.
    static const IconImage images[] = {
        {.size = 48, .png = IconPng(48)},   {.size = 32, .png = IconPng(32)},
        {.size = 24, .png = IconPng(24)},   {.size = 16, .png = IconPng(16)},
        {.size = 128, .png = IconPng(128)}, {.size = 96, .png = IconPng(96)},
        {.size = 64, .png = IconPng(64)},   {.size = 40, .png = IconPng(40)},
    };
    static const IconResource icons[] = {
        {.id = IDR_MAINFRAME, .images = images},
    };
    static const winsys::ResourceTable table = {
        .dialogs = kDialogs,
        .strings = kStrings,
        .icons = icons,
        .version = kVersionStrings,
        .appName = u"Velmora",
    };
    return table;
}

} // namespace res
