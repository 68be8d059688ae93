// SPDX-License-Identifier: MIT
#include "view/winsys/qt/internals/native_resource.h"

#include <QByteArray>
#include <QGuiApplication>
#include <qpa/qplatformnativeinterface.h>

namespace winsys::internals {

// Asks the toolkit's private platform interface for an object by name, the integration's or one
// window's, and turns a missing interface into null, so a caller has one failure to test for.
void* IntegrationResource(const char* name) {
    QPlatformNativeInterface* native = QGuiApplication::platformNativeInterface();
    return native != nullptr ? native->nativeResourceForIntegration(QByteArray(name)) : nullptr;
}

void* WindowResource(const char* name, QWindow* window) {
    QPlatformNativeInterface* native = QGuiApplication::platformNativeInterface();
    return native != nullptr ? native->nativeResourceForWindow(QByteArray(name), window) : nullptr;
}

} // namespace winsys::internals
