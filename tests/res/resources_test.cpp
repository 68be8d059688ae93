// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "res/resource.h"
#include "res/resources.h"

namespace {

// The layer reads the program's table, as it does in the program.
const winsys::ResourcesInUse g_program(res::ProgramResources());

using winsys::ControlKind;

// Checked while compiling, so a renumbered identifier stops the build before a test can look up
// the wrong resource.
static_assert(IDD_ABOUTBOX == 100 && IDS_ABOUTBOX == 101 && IDD_MAIN == 102);
// The command's low four bits are zero because the system uses those bits of a WM_SYSCOMMAND
// parameter itself.
static_assert(IDR_MAINFRAME == 128 && IDM_ABOUTBOX == 0x0010);

// Binary mode keeps the bytes as they are on disk, which the comparison of images needs. A file
// that cannot be opened gives an empty string, so callers assert that the result is not empty.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Works on UTF-16 units, not characters: a unit of 0x80 or above becomes one '?', so a surrogate
// pair becomes two.
std::string Narrow(std::u16string_view text) {
    std::string out;
    for (char16_t c : text)
        out += c < 0x80 ? char(c) : '?';
    return out;
}

// The caller must make sure that four bytes exist from `at` on, as nothing is checked here. Each
// byte is widened before its shift, so a top byte of 0x80 or more does not shift into the sign of
// an int. The bytes 00 00 00 0D give 13.
std::uint32_t BigEndian32(std::span<const unsigned char> bytes, std::size_t at) {
    return std::uint32_t(bytes[at]) << 24 | std::uint32_t(bytes[at + 1]) << 16 |
           std::uint32_t(bytes[at + 2]) << 8 | std::uint32_t(bytes[at + 3]);
}

// The value of a key in a desktop entry, or empty.
std::string DesktopValue(const std::string& entry, const std::string& key) {
    // The leading newline ties the key to the start of a line, so "Name" does not match inside
    // "GenericName=". A key on the very first line is therefore not found, and of a repeated key
    // the first one counts.
    const std::string prefix = "\n" + key + "=";
    const std::size_t at = entry.find(prefix);
    if (at == std::string::npos)
        return {};
    const std::size_t begin = at + prefix.size();
    // Without a closing newline, find returns npos and the count is still larger than what is
    // left, so substr stops at the end of the text.
    return entry.substr(begin, entry.find('\n', begin) - begin);
}

struct ExpectedDialog {
    UINT id;
    std::u16string_view caption;
    short cx, cy;
    DWORD style, exStyle;
    std::size_t controls;
    int clientWidth, clientHeight;
};

// The two styles differ only in the bit 0x10000000, the one for visibility.
constexpr ExpectedDialog kDialogs[] = {
    {IDD_MAIN, u"Velmora", 401, 247, 0x90C800C8, 0x00040000, 0, 600, 400},
    {IDD_ABOUTBOX, u"About Velmora", 170, 62, 0x80C800C8, 0, 3, 0, 0},
};

TEST(DialogTemplates, MatchTheirDefinitions) {
    for (const ExpectedDialog& want : kDialogs) {
        SCOPED_TRACE(want.id);
        // The null check has to be an ASSERT, since the lines after it read through the pointer.
        const winsys::DialogTemplate* d = winsys::FindDialog(want.id);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->id, want.id);
        EXPECT_EQ(d->caption, want.caption);
        EXPECT_EQ(d->cx, want.cx);
        EXPECT_EQ(d->cy, want.cy);
        EXPECT_EQ(d->style, want.style);
        EXPECT_EQ(d->exStyle, want.exStyle);
        EXPECT_EQ(d->controls.size(), want.controls);
        EXPECT_EQ(d->clientWidth, want.clientWidth);
        EXPECT_EQ(d->clientHeight, want.clientHeight);
    }
    // Both ids differ and both were found above, so an equal count means that the table holds no
    // further dialog.
    EXPECT_EQ(res::ProgramResources().dialogs.size(), std::size(kDialogs));
}

TEST(DialogTemplates, OnlyTheMainDialogShowsItself) {
    // The modal run shows the About box; the main window's template asks for it.
    constexpr DWORD kVisible = 0x10000000;
    EXPECT_NE(winsys::FindDialog(IDD_MAIN)->style & kVisible, 0u);
    EXPECT_EQ(winsys::FindDialog(IDD_ABOUTBOX)->style & kVisible, 0u);
}

struct ExpectedControl {
    ControlKind kind;
    int id;
    std::u16string_view text;
    UINT iconId;
    short x, y, cx, cy;
};

// The order matters, since controls are compared by index. The tightest fit in the box of 170 by
// 62 is the button, which ends at 113 + 50 = 163 and 41 + 14 = 55.
constexpr ExpectedControl kAboutControls[] = {
    {ControlKind::Icon, -1, u"", IDR_MAINFRAME, 14, 14, 21, 20},
    {ControlKind::Text, -1, u"Velmora, Version 1.0", 0, 42, 14, 114, 8},
    {ControlKind::DefaultButton, 1, u"OK", 0, 113, 41, 50, 14},
};

TEST(AboutBox, ControlsInTemplateOrder) {
    const winsys::DialogTemplate* d = winsys::FindDialog(IDD_ABOUTBOX);
    ASSERT_NE(d, nullptr);
    // Must stop the test on a mismatch, because the loop uses one index for both lists.
    ASSERT_EQ(d->controls.size(), std::size(kAboutControls));
    for (std::size_t i = 0; i < d->controls.size(); ++i) {
        SCOPED_TRACE(i);
        const winsys::DialogControl& c = d->controls[i];
        const ExpectedControl& want = kAboutControls[i];
        EXPECT_EQ(c.kind, want.kind);
        EXPECT_EQ(c.id, want.id);
        EXPECT_EQ(c.text, want.text);
        EXPECT_EQ(c.iconId, want.iconId);
        EXPECT_EQ(c.x, want.x);
        EXPECT_EQ(c.y, want.y);
        EXPECT_EQ(c.cx, want.cx);
        EXPECT_EQ(c.cy, want.cy);
        // Every control lies inside the box.
        EXPECT_LE(c.x + c.cx, d->cx);
        EXPECT_LE(c.y + c.cy, d->cy);
    }
}

TEST(AboutBox, ShowsTheProgramsIconAndTakesEnterOnOk) {
    const winsys::DialogTemplate* d = winsys::FindDialog(IDD_ABOUTBOX);
    ASSERT_NE(d, nullptr);
    const auto icon =
        std::ranges::find(d->controls, ControlKind::Icon, &winsys::DialogControl::kind);
    ASSERT_NE(icon, d->controls.end());
    // The control holds only an id, so this shows that the id leads to an icon in the program's
    // table.
    EXPECT_NE(winsys::FindIcon(icon->iconId), nullptr);
    EXPECT_EQ(
        std::ranges::count(d->controls, ControlKind::DefaultButton, &winsys::DialogControl::kind),
        1);
    // Only the button has an id of its own.
    for (const winsys::DialogControl& c : d->controls) {
        // Comparing the two conditions checks both directions: the button must not have
        // IDC_STATIC, and the other controls must have it.
        EXPECT_EQ(c.id == IDC_STATIC, c.kind != ControlKind::DefaultButton);
    }
}

TEST(AboutBox, NamesTheVersionItCarries) {
    const winsys::DialogTemplate* d = winsys::FindDialog(IDD_ABOUTBOX);
    ASSERT_NE(d, nullptr);
    // The first two numbers of the product version.
    const std::string version = Narrow(winsys::FindVersionString(u"ProductVersion"));
    const std::string shortVersion = version.substr(0, version.find('.', version.find('.') + 1));
    // Index 1 is the text control, which relies on the template order that ControlsInTemplateOrder
    // checks.
    EXPECT_EQ(Narrow(d->controls[1].text), "Velmora, Version " + shortVersion);
}

TEST(StringTable, HoldsTheAboutEntryOnly) {
    const winsys::StringResource* s = winsys::FindString(IDS_ABOUTBOX);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->text, u"&About Velmora...");
    EXPECT_EQ(res::ProgramResources().strings.size(), 1u);
    // The next number, 102, is in use as IDD_MAIN, so this also shows that a dialog's id is not
    // taken for a string's.
    EXPECT_EQ(winsys::FindString(IDS_ABOUTBOX + 1), nullptr);
}

// The sizes of the four images of scale 1, largest first, then the larger
// ones for scaled screens.
constexpr int kImageSizes[] = {48, 32, 24, 16, 128, 96, 64, 40};

TEST(Icon, RgbaImagesForScaleOneThenLarger) {
    const winsys::IconResource* icon = winsys::FindIcon(IDR_MAINFRAME);
    ASSERT_NE(icon, nullptr);
    ASSERT_EQ(icon->images.size(), std::size(kImageSizes));
    constexpr unsigned char kSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    for (std::size_t i = 0; i < icon->images.size(); ++i) {
        const winsys::IconImage& image = icon->images[i];
        SCOPED_TRACE(image.size);
        EXPECT_EQ(image.size, kImageSizes[i]);
        const std::span<const unsigned char> png = image.png;
        // Signature, then IHDR: length 13, width, height, bit depth, colour type.
        ASSERT_GT(png.size(), 33u);
        EXPECT_TRUE(std::equal(std::begin(kSignature), std::end(kSignature), png.begin()));
        // Offsets count from the start of the file: signature 0 to 7, chunk length 8, type 12,
        // width 16, height 20, bit depth 24, colour type 25. With the chunk's checksum that makes
        // 33 bytes, so the size check above covers these reads.
        EXPECT_EQ(BigEndian32(png, 8), 13u);
        EXPECT_EQ(std::string(png.begin() + 12, png.begin() + 16), "IHDR");
        EXPECT_EQ(BigEndian32(png, 16), std::uint32_t(image.size));
        EXPECT_EQ(BigEndian32(png, 20), std::uint32_t(image.size));
        EXPECT_EQ(png[24], 8) << "bit depth";
        EXPECT_EQ(png[25], 6) << "colour type: RGB with alpha";
        // The whole file is there: it ends with the IEND chunk.
        EXPECT_EQ(std::string(png.end() - 8, png.end() - 4), "IEND");
    }
}

TEST(Icon, EmbeddedImagesAreTheCommittedFiles) {
    const winsys::IconResource* icon = winsys::FindIcon(IDR_MAINFRAME);
    ASSERT_NE(icon, nullptr);
    for (const winsys::IconImage& image : icon->images) {
        SCOPED_TRACE(image.size);
        const std::string file = ReadFile(std::string(VELMORA_ICON_DIR) + "/velmora-" +
                                          std::to_string(image.size) + ".png");
        ASSERT_FALSE(file.empty());
        // The cast is needed where char is signed: the first byte, 0x89, would be -119 in the
        // file's string and 137 in the image. Differing lengths also count as unequal.
        EXPECT_TRUE(std::ranges::equal(image.png, file, {}, {},
                                       [](char c) { return static_cast<unsigned char>(c); }));
    }
}

TEST(VersionBlock, Strings) {
    struct Entry {
        std::u16string_view key, value;
    };
    constexpr Entry kStrings[] = {
        {u"FileDescription", u"Velmora"},  {u"FileVersion", u"1.0.0.1"},
        {u"InternalName", u"Velmora.exe"}, {u"OriginalFilename", u"Velmora.exe"},
        {u"ProductVersion", u"1.0.0.1"},
    };
    for (const Entry& e : kStrings)
        EXPECT_EQ(winsys::FindVersionString(e.key), e.value) << Narrow(e.key);
    // With the distinct keys above all found, an equal count rules out further entries.
    EXPECT_EQ(res::ProgramResources().version.size(), std::size(kStrings));
    // A key that is not in the block gives an empty text.
    EXPECT_TRUE(winsys::FindVersionString(u"CompanyName").empty());
}

TEST(ProgramName, IsTheVersionBlocksDescription) {
    EXPECT_EQ(res::ProgramResources().appName, u"Velmora");
    EXPECT_EQ(res::ProgramResources().appName, winsys::FindVersionString(u"FileDescription"));
}

TEST(DesktopFiles, CarryTheProgramsNameIdIconAndVersion) {
    const std::string id = VELMORA_APP_ID;
    const std::string entry = ReadFile(VELMORA_DESKTOP_ENTRY);
    // Stops here on an unreadable file, which would otherwise show up as several wrong values.
    ASSERT_FALSE(entry.empty());
    EXPECT_EQ(DesktopValue(entry, "Name"), Narrow(winsys::FindVersionString(u"FileDescription")));
    EXPECT_EQ(DesktopValue(entry, "Exec"), "velmora");
    EXPECT_EQ(DesktopValue(entry, "Icon"), id);

    const std::string metainfo = ReadFile(VELMORA_METAINFO);
    ASSERT_FALSE(metainfo.empty());
    const std::string wanted[] = {
        "<id>" + id + "</id>",
        "<launchable type=\"desktop-id\">" + id + ".desktop</launchable>",
        "<icon type=\"stock\">" + id + "</icon>",
        "<release version=\"" + Narrow(winsys::FindVersionString(u"ProductVersion")) + "\"",
        "<screenshot type=\"default\">",
    };
    // This is a plain text search, not XML parsing, so spacing, quotes and attribute order in the
    // file must match exactly.
    for (const std::string& text : wanted)
        EXPECT_NE(metainfo.find(text), std::string::npos) << text;
}

} // namespace
