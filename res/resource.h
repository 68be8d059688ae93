// SPDX-License-Identifier: MIT
// The program's resource and command identifiers: the one place they are
// defined. Templates, the string table and the icon are found by these ids,
// and IDM_ABOUTBOX is the system-menu command of the About entry.
#pragma once

#include "view/winsys/types.h"

inline constexpr UINT IDD_ABOUTBOX = 100;
inline constexpr UINT IDS_ABOUTBOX = 101;
inline constexpr UINT IDD_MAIN = 102;
inline constexpr UINT IDR_MAINFRAME = 128;

// The system keeps the four low bits of a system command for itself, so a
// command placed on the system menu must leave them clear.
inline constexpr UINT IDM_ABOUTBOX = 0x0010;
static_assert((IDM_ABOUTBOX & 0x000F) == 0);

// The commands of the twelve painted buttons, in panel order: what a press
// by an assistive technology sends, one step of the button's action.
inline constexpr UINT IDC_BUTTON_FIRST = 1000;
inline constexpr UINT IDC_BUTTON_LAST = IDC_BUTTON_FIRST + 11;
