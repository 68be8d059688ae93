// SPDX-License-Identifier: MIT
// The toolkit's start asks whether it runs in a sandbox by looking for a file
// in the runtime directory, and asking for that directory creates one under
// TMPDIR, with a warning, when XDG_RUNTIME_DIR is unset or unsuitable. The
// program keeps nothing on disk, so it answers lookups there itself, only
// reading XDG_RUNTIME_DIR: this definition of QStandardPaths::locate is the
// whole program's, the toolkit's included, and hands every other lookup to
// the toolkit's own. Linked into the program alone, not into the tests.
#include "view/winsys/qt/internals/releases.h"

#if VELMORA_QT_NEEDS_RUNTIME_DIR_LOOKUP

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

#include "view/winsys/qt/internals/probe.h"

namespace {

using Locate = QString (*)(QStandardPaths::StandardLocation, const QString&,
                           QStandardPaths::LocateOptions);

winsys::internals::Probe g_probe{"runtime_dir_lookup",
                                 "files are looked up, and the runtime directory made, as the "
                                 "toolkit's lookup of all locations would"};

// The toolkit's definition, which this one replaces for the whole program.
Locate ToolkitLocate() {
    static const auto toolkit = reinterpret_cast<Locate>(winsys::internals::ToolkitFunction(
        nullptr,
        "_ZN14QStandardPaths6locateENS_16StandardLocationERK7QString6QFlagsINS_12LocateOptionEE",
        g_probe));
    return toolkit;
}

} // namespace

QString QStandardPaths::locate(StandardLocation type, const QString& fileName,
                               LocateOptions options) {
    const Locate toolkit = ToolkitLocate();
    // Without the toolkit's own, the first of all it would find is its answer.
    if (toolkit == nullptr)
        return locateAll(type, fileName, options).value(0);
    if (type == RuntimeLocation) {
        const QString directory = qEnvironmentVariable("XDG_RUNTIME_DIR");
        if (!QDir::isAbsolutePath(directory))
            return {};
        const QFileInfo found(directory + u'/' + fileName);
        const bool exists = options.testFlag(LocateDirectory) ? found.isDir() : found.isFile();
        return exists ? found.absoluteFilePath() : QString();
    }
    return toolkit(type, fileName, options);
}

#endif
