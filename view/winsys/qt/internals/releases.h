// SPDX-License-Identifier: MIT
// The toolkit releases that need each of the program's workarounds of the
// toolkit's internals, the files beside this one. Each is built only for its
// range: from the release it was seen on to the one that no longer needs it,
// where that is known; open-ended where it is not. The README's table "The
// toolkit's internals" says how each was found and how to tell it is no
// longer needed. releases.cmake reads the lines below as the build is
// configured: keep one definition a line.
//
// Checked: 6.4.2 (Debian 12) and 6.8.2 (Debian 13).
#pragma once

#include <QtGlobal>

#define VELMORA_QT_FROM(major, minor) (QT_VERSION >= QT_VERSION_CHECK(major, minor, 0))
#define VELMORA_QT_RANGE(major, minor, fixedMajor, fixedMinor)                                     \
    (VELMORA_QT_FROM(major, minor) && QT_VERSION < QT_VERSION_CHECK(fixedMajor, fixedMinor, 0))
// For a fix the toolkit took into a patch release: the patches of one minor
// release before the fixed one.
#define VELMORA_QT_PATCHES(major, minor, fixedPatch)                                               \
    (VELMORA_QT_FROM(major, minor) && QT_VERSION < QT_VERSION_CHECK(major, minor, fixedPatch))

// The releases the workarounds were checked on, the oldest and the newest.
#define VELMORA_QT_OLDEST_CHECKED QT_VERSION_CHECK(6, 4, 2)
#define VELMORA_QT_NEWEST_CHECKED QT_VERSION_CHECK(6, 8, 2)

// 6.4.2: the start-up's sandbox check creates a runtime directory; 6.8.2 no longer asks.
#define VELMORA_QT_NEEDS_RUNTIME_DIR_LOOKUP VELMORA_QT_RANGE(6, 4, 6, 8)
// 6.4.2: no public way to the Wayland display; QNativeInterface::QWaylandApplication from 6.5.
#define VELMORA_QT_NEEDS_WAYLAND_PRIVATE_DISPLAY VELMORA_QT_RANGE(6, 4, 6, 5)
// 6.4.2: a frame answer let go of twice as a window hides; 6.4.3 and 6.5.0 take the frame lock.
#define VELMORA_QT_NEEDS_WAYLAND_FRAME_SYNC VELMORA_QT_PATCHES(6, 4, 3)
// 6.4.2: unset_maximized sent only after the toolkit agreed to maximise; still so on 6.8.2.
#define VELMORA_QT_NEEDS_WAYLAND_UNSET_MAXIMIZED VELMORA_QT_FROM(6, 4)
// 6.4.2: a key repeat whose press comes late taken for a release; 6.8.2 still pairs only
// a press already queued behind the release.
#define VELMORA_QT_NEEDS_XKB_DETECTABLE_REPEAT VELMORA_QT_FROM(6, 4)
// 6.8.2: a title bar redrawn for an activation committed without its buffer; not seen on 6.4.2.
#define VELMORA_QT_NEEDS_WAYLAND_TITLE_BAR_REPAINT VELMORA_QT_FROM(6, 8)
// 6.4.2: a release dropped when a popup's grab came after the press; 6.8.2 delivers it. Both
// pass on no leave of the pointer during a popup's grab, after which the compositor may
// send the release to no window.
#define VELMORA_QT_NEEDS_WAYLAND_DROPPED_RELEASE VELMORA_QT_FROM(6, 4)
// 6.4.2, 6.8.2: a picture shown only through the painter and backing store, which copy it,
// commit the whole window and wake the toolkit's threads each frame.
#define VELMORA_QT_NEEDS_WAYLAND_DIRECT_PRESENT VELMORA_QT_FROM(6, 4)
