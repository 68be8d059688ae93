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
using winsys::VersionResource;
using winsys::VersionString;

// Version block fields.
constexpr DWORD VS_FFI_FILEFLAGSMASK = 0x0000003F;
constexpr DWORD VS_FF_DEBUG = 0x00000001;
constexpr DWORD VOS_NT_WINDOWS32 = 0x00040004;
constexpr DWORD VFT_APP = 0x00000001;

constexpr WORD LANG_EN_US = 0x0409;
constexpr WORD LANG_EN_GB = 0x0809;
constexpr BYTE DEFAULT_CHARSET = 1;

constexpr DWORD kMainStyle =
    WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SHELLFONT;
static_assert(kMainStyle == 0x90C800C8);

// The modal run shows the About box, so its template is not visible.
constexpr DWORD kAboutStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SHELLFONT;
static_assert(kAboutStyle == 0x80C800C8);

constexpr DWORD kIconStyle = WS_CHILD | WS_VISIBLE | SS_ICON;
constexpr DWORD kTextStyle = WS_CHILD | WS_VISIBLE | WS_GROUP | SS_LEFT | SS_NOPREFIX;
constexpr DWORD kOkStyle = WS_CHILD | WS_VISIBLE | WS_GROUP | WS_TABSTOP | BS_DEFPUSHBUTTON;
static_assert(kIconStyle == 0x50000003);
static_assert(kTextStyle == 0x50020080);
static_assert(kOkStyle == 0x50030001);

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
     .cy = 20,
     .style = kIconStyle},
    {.kind = ControlKind::Text,
     .id = IDC_STATIC,
     .text = u"Velmora, Version 1.0",
     .iconId = 0,
     .x = 42,
     .y = 14,
     .cx = 114,
     .cy = 8,
     .style = kTextStyle},
    {.kind = ControlKind::DefaultButton,
     .id = IDOK,
     .text = u"OK",
     .iconId = 0,
     .x = 113,
     .y = 41,
     .cx = 50,
     .cy = 14,
     .style = kOkStyle},
};

constexpr DialogTemplate kDialogs[] = {
    {.id = IDD_ABOUTBOX,
     .version = 1,
     .signature = 0xFFFF,
     .helpId = 0,
     .exStyle = 0,
     .style = kAboutStyle,
     .x = 0,
     .y = 0,
     .cx = 170,
     .cy = 62,
     .caption = u"About Velmora",
     .pointSize = 8,
     .weight = 0,
     .italic = false,
     .charset = DEFAULT_CHARSET,
     .typeface = u"MS Shell Dlg",
     .controls = kAboutControls,
     .language = LANG_EN_US},
    // The frame paints exactly 600 x 400 pixels, so the main window's client
    // area has that size whatever the font makes of the dialog units.
    {.id = IDD_MAIN,
     .version = 1,
     .signature = 0xFFFF,
     .helpId = 0,
     .exStyle = WS_EX_APPWINDOW,
     .style = kMainStyle,
     .x = 0,
     .y = 0,
     .cx = 401,
     .cy = 247,
     .caption = u"Velmora",
     .pointSize = 8,
     .weight = 0,
     .italic = false,
     .charset = DEFAULT_CHARSET,
     .typeface = u"MS Shell Dlg",
     .controls = {},
     .language = LANG_EN_US,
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

constexpr VersionResource kVersionBlock = {
    .fileVersion = {kVersion[0], kVersion[1], kVersion[2], kVersion[3]},
    .productVersion = {kVersion[0], kVersion[1], kVersion[2], kVersion[3]},
    .fileFlagsMask = VS_FFI_FILEFLAGSMASK,
    .fileFlags = VS_FF_DEBUG,
    .fileOS = VOS_NT_WINDOWS32,
    .fileType = VFT_APP,
    .fileSubtype = 0,
    .stringTable = u"040904B0",
    .strings = kVersionStrings,
    .translationLanguage = LANG_EN_US,
    .translationCodePage = 1200,
};

} // namespace

const winsys::ResourceTable& ProgramResources() {
    // The images live in another translation unit, so the icon tables are
    // built on first use rather than during static initialisation. Images 1
    // to 4 are the icon at scale 1; the larger ones that follow give scaled
    // screens an image made for their size.
    static const IconImage images[] = {
        {.imageId = 1, .size = 48, .bitsPerPixel = 32, .png = IconPng(48)},
        {.imageId = 2, .size = 32, .bitsPerPixel = 32, .png = IconPng(32)},
        {.imageId = 3, .size = 24, .bitsPerPixel = 32, .png = IconPng(24)},
        {.imageId = 4, .size = 16, .bitsPerPixel = 32, .png = IconPng(16)},
        {.imageId = 5, .size = 128, .bitsPerPixel = 32, .png = IconPng(128)},
        {.imageId = 6, .size = 96, .bitsPerPixel = 32, .png = IconPng(96)},
        {.imageId = 7, .size = 64, .bitsPerPixel = 32, .png = IconPng(64)},
    };
    static const IconResource icons[] = {
        {.id = IDR_MAINFRAME, .language = LANG_EN_GB, .images = images},
    };
    static const winsys::ResourceTable table = {
        .dialogs = kDialogs,
        .strings = kStrings,
        .icons = icons,
        .version = &kVersionBlock,
        .appName = u"Velmora",
    };
    return table;
}

} // namespace res
