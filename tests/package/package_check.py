#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""Checks of what a user gets: the installed tree and the Debian package.

    package_check.py install BUILD_DIR APP_ID
    package_check.py deb APP_ID VERSION

"install" installs the build with `cmake --install`, once to a prefix of its
own and once with DESTDIR, and checks the files, the icons, the binary and the
desktop files as the desktop will read them. "deb" builds the Debian packages
with tools/package (dpkg-buildpackage), checks their names, fields,
dependencies and contents, has lintian review them and hardening-check the
binary, unpacks the package and starts the packaged binary under a private
Xvfb: it must show the hint box and then its main window, both carrying the
program's icon and the window class its desktop entry names, and print no
trace. Under a headless Wayland compositor its window must carry the desktop
entry's id as its application id. Last, apt installs the package and purges
it, and nothing of it is left.
"""

import filecmp
import gzip
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ElementTree

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "e2e"))
import velmora_e2e as e2e  # noqa: E402

from velmora_e2e import Failure, check  # noqa: E402

# The sizes the program's windows carry, and those of the icon theme: all of
# them but 40, which the theme has no folder for, and 256, the largest a
# software centre shows.
WINDOW_ICON_SIZES = (16, 24, 32, 40, 48, 64, 96, 128)
ICON_SIZES = tuple(n for n in WINDOW_ICON_SIZES if n != 40) + (256,)
# The languages of the program's catalogues, res/translations/velmora_LANG.ts.
LANGUAGES = sorted(name[len("velmora_"):-len(".ts")]
                   for name in os.listdir(os.path.join(HERE, "..", "..", "res", "translations"))
                   if name.startswith("velmora_") and name.endswith(".ts"))


def expected_files(app_id):
    """Every regular file an installation holds, relative to its prefix."""
    files = {
        "bin/velmora",
        "share/applications/%s.desktop" % app_id,
        "share/metainfo/%s.metainfo.xml" % app_id,
        "share/icons/hicolor/scalable/apps/%s.svg" % app_id,
        "share/doc/velmora/copyright",
        "share/doc/velmora/changelog.gz",
        "share/man/man1/velmora.1.gz",
        "share/velmora/screenshot.png",
    }
    files.update("share/velmora/translations/velmora_%s.qm" % lang for lang in LANGUAGES)
    files.update("share/icons/hicolor/%dx%d/apps/%s.png" % (n, n, app_id) for n in ICON_SIZES)
    return files


def run(*argv, env=None, cwd=None, timeout=120, ok=(0,), merge=False):
    done = subprocess.run(argv, stdout=subprocess.PIPE, stderr=subprocess.STDOUT if merge else subprocess.PIPE,
                          env=env, cwd=cwd, timeout=timeout)
    if done.returncode not in ok:
        said = (done.stdout + (done.stderr or b"")).decode(errors="replace")
        # A package build says a great deal; its end says what went wrong.
        raise Failure("%s failed (%d):\n%s" % (" ".join(argv), done.returncode, said[-8000:]))
    return done.stdout.decode(errors="replace")


def files_under(root):
    found = set()
    for top, dirs, names in os.walk(root):
        for name in names:
            found.add(os.path.relpath(os.path.join(top, name), root))
    return found


def check_same_files(found, wanted, where):
    missing, extra = sorted(wanted - found), sorted(found - wanted)
    check(not missing and not extra, "%s: missing %s, unexpected %s" % (where, missing, extra))


def desktop_value(path, key):
    with open(path, encoding="utf-8") as f:
        for line in f:
            if line.startswith(key + "="):
                return line[len(key) + 1:].rstrip("\n")
    return None


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    check(head[:8] == b"\x89PNG\r\n\x1a\n" and head[12:16] == b"IHDR", "%s is no PNG" % path)
    return struct.unpack(">II", head[16:24])


def png_argb(path):
    """The image's pixels as 0xAARRGGBB, row by row."""
    raw = subprocess.run(["convert", path, "-depth", "8", "rgba:-"], capture_output=True,
                         check=True).stdout
    return [(a << 24) | (r << 16) | (g << 8) | b
            for r, g, b, a in (raw[i:i + 4] for i in range(0, len(raw), 4))]


def check_installed_tree(prefix, app_id):
    """What the desktop reads from one installation."""
    check_same_files(files_under(prefix), expected_files(app_id), prefix)
    share = os.path.join(prefix, "share")

    binary = os.path.join(prefix, "bin", "velmora")
    check(os.access(binary, os.X_OK), "the installed binary is not executable")
    # A run path into the build tree would make the installed program load
    # the build's libraries, or fail once the build is gone.
    dynamic = run("readelf", "-d", binary)
    check(not re.search(r"\((RPATH|RUNPATH)\)", dynamic), "the installed binary keeps a run path:\n" + dynamic)

    for n in ICON_SIZES:
        path = os.path.join(share, "icons/hicolor/%dx%d/apps/%s.png" % (n, n, app_id))
        check(png_size(path) == (n, n), "the %dx%d icon is %dx%d" % ((n, n) + png_size(path)))
    svg = ElementTree.parse(os.path.join(share, "icons/hicolor/scalable/apps/%s.svg" % app_id))
    check(svg.getroot().tag == "{http://www.w3.org/2000/svg}svg", "the scalable icon is no SVG")

    entry = os.path.join(share, "applications", app_id + ".desktop")
    check(desktop_value(entry, "Exec") == "velmora", "the desktop entry does not start bin/velmora")
    check(desktop_value(entry, "Icon") == app_id, "the desktop entry names another icon")
    print(run("desktop-file-validate", entry).strip() or "desktop-file-validate: no complaint")
    # The whole tree at once: the metadata, the entry it launches and the icon.
    print(run("appstreamcli", "validate-tree", "--no-net", "--pedantic", prefix).strip())
    check_catalog(prefix, app_id)

    # The manual page, as mandoc reviews it: not a remark.
    manual = os.path.join(share, "man/man1/velmora.1.gz")
    lint = subprocess.run(["mandoc", "-Tlint", "-W", "all", manual], capture_output=True)
    check(lint.returncode == 0 and not lint.stdout.strip() and not lint.stderr.strip(),
          "mandoc -Tlint remarks on the manual page:\n%s%s" % (lint.stdout.decode(), lint.stderr.decode()))
    print("mandoc -Tlint: no remark on the manual page")


def check_catalog(prefix, app_id):
    """What a software centre gets from the installed tree: the catalog that
    appstreamcli compose makes of it, without the network, keeps the
    screenshot, the release with its description and the developer."""
    out = tempfile.mkdtemp(prefix="velmora-compose-")
    try:
        # The tree is its own prefix: its share/ is at the top.
        report = run("appstreamcli", "compose", "--no-net", "--print-report=full", "--origin", "velmora",
                     "--result-root", out, "--prefix", "/", prefix)
        catalogs = [os.path.join(top, f) for top, _, names in os.walk(out) for f in names
                    if f.endswith(".xml.gz")]
        check(len(catalogs) == 1, "appstreamcli compose made %s:\n%s" % (catalogs, report))
        with gzip.open(catalogs[0]) as f:
            catalog = ElementTree.parse(f).getroot()
        component = catalog.find("component")
        check(component is not None and component.findtext("id") == app_id,
              "the composed catalog has no component %s:\n%s" % (app_id, report))
        images = component.findall("screenshots/screenshot/image")
        check(len(images) == 1, "the composed catalog keeps %d screenshot images:\n%s" % (len(images), report))
        shot = os.path.join(prefix, "share/velmora/screenshot.png")
        size = png_size(shot)
        check((int(images[0].get("width", 0)), int(images[0].get("height", 0))) == size,
              "the screenshot is named %sx%s, the one shipped is %dx%d"
              % ((images[0].get("width"), images[0].get("height")) + size))
        check(os.path.basename(images[0].text) == "main-window.png", "the screenshot is %s" % images[0].text)
        developer = component.findtext("developer/name") or component.findtext("developer_name")
        check(developer == "The Velmora developers", "the composed catalog names the developer %r" % developer)
        release = component.find("releases/release")
        check(release is not None and release.find("description/p") is not None,
              "the composed catalog's release has no description")
        print("appstreamcli compose keeps the %dx%d screenshot, the release %s with its description and "
              "the developer" % (size + (release.get("version"),)))
    finally:
        shutil.rmtree(out, ignore_errors=True)


def check_install(build, app_id):
    tmp = tempfile.mkdtemp(prefix="velmora-install-")
    try:
        prefix = os.path.join(tmp, "a prefix")
        run("cmake", "--install", build, "--prefix", prefix)
        check_installed_tree(prefix, app_id)
        print("installed to a prefix of its own: %d files" % len(files_under(prefix)))

        staging = os.path.join(tmp, "staging")
        env = dict(os.environ, DESTDIR=staging)
        run("cmake", "--install", build, "--prefix", "/opt/velmora", env=env)
        check_same_files(files_under(staging), {"opt/velmora/" + f for f in expected_files(app_id)},
                         "DESTDIR " + staging)
        # Nothing in the files depends on where they go, so the staged tree
        # is the first one again, byte for byte and mode for mode.
        staged = os.path.join(staging, "opt/velmora")
        for f in expected_files(app_id):
            a, b = os.path.join(prefix, f), os.path.join(staged, f)
            check(filecmp.cmp(a, b, shallow=False) and os.stat(a).st_mode == os.stat(b).st_mode,
                  "%s differs between the two installations" % f)
        print("installed under DESTDIR: nothing outside it, the same files")
    finally:
        shutil.rmtree(tmp, ignore_errors=True)


# ---------------------------------------------------------------- the package


def installed_version(package):
    done = subprocess.run(["dpkg-query", "-W", "-f", "${Status} ${Version}", package],
                          capture_output=True)
    text = done.stdout.decode()
    if done.returncode != 0 or not text.startswith("install ok installed "):
        return None
    return text.split()[-1]


def provided_version(name):
    """The version at which an installed package provides the virtual package
    name ("" for a provision without one), or None."""
    done = subprocess.run(["dpkg-query", "-W", "-f", "${db:Status-Abbrev}|${Provides}\n"],
                          capture_output=True)
    for line in done.stdout.decode().splitlines():
        status, _, provides = line.partition("|")
        if not status.startswith("ii"):
            continue
        for item in provides.split(","):
            m = re.fullmatch(r"\s*([\w.+-]+)(?:\s*\(\s*=\s*([^)\s]+)\s*\))?\s*", item)
            if m and m.group(1) == name:
                return m.group(2) or ""
    return None


def satisfied(alternatives):
    """Whether this machine has a package that meets one "a (>= 1) | b" group."""
    for alternative in alternatives.split("|"):
        m = re.fullmatch(r"\s*([\w.+-]+)(?::\w+)?\s*(?:\(\s*([<>=]+)\s*([^)\s]+)\s*\))?\s*", alternative)
        check(m, "cannot read the dependency %r" % alternative)
        name, op, version = m.groups()
        have = installed_version(name)
        if have is None:
            have = provided_version(name)
        if have is None:
            continue
        if op is None:
            return True
        if not have:
            continue
        ops = {">=": "ge", "<=": "le", ">>": "gt", "<<": "lt", "=": "eq"}
        if subprocess.run(["dpkg", "--compare-versions", have, ops[op], version]).returncode == 0:
            return True
    return False


def owning_package(library_path):
    # dpkg -S answers "libqt6widgets6:amd64: /usr/lib/.../libQt6Widgets.so.6.4.2".
    real = os.path.realpath(library_path)
    for path in (library_path, real):
        done = subprocess.run(["dpkg", "-S", path], capture_output=True)
        if done.returncode == 0:
            return done.stdout.decode().split(":")[0]
    return None


def check_depends(binary, depends):
    groups = [g.strip() for g in depends.split(",") if g.strip()]
    names = {re.match(r"[\w.+-]+", g).group(0) for g in groups}
    # Every Qt library the binary links is a declared dependency.
    resolved = dict(re.findall(r"^\s*(\S+) => (\S+)", run("ldd", binary), re.M))
    needed = re.findall(r"\(NEEDED\)\s+Shared library: \[(.+?)\]", run("readelf", "-d", binary))
    qt = [lib for lib in needed if lib.startswith("libQt6")]
    check(qt, "the packaged binary links no Qt 6 library: %s" % needed)
    for lib in needed:
        check(lib in resolved, "%s is not found on this machine" % lib)
        package = owning_package(resolved[lib])
        check(package is not None, "no package holds %s" % resolved[lib])
        check(package in names, "%s comes from %s, which the package does not depend on (%s)"
              % (lib, package, depends))
    # And each dependency is one this machine can meet, version included.
    for group in groups:
        check(satisfied(group), "the dependency %r is not met by the installed packages" % group)
    # The binary uses the toolkit's private interfaces, which hold for one
    # release: the package depends on that release's private ABI, once, under
    # the name the toolkit's package of this Debian release provides it by.
    core = owning_package(resolved[next(lib for lib in qt if lib.startswith("libQt6Core"))])
    provides = run("dpkg-query", "-W", "-f=${Provides}", core)
    abi = [p.strip() for p in provides.split(",") if re.match(r"\s*[\w.+-]+-abi\b", p)]
    check(len(abi) == 1, "%s provides no single private ABI: %r" % (core, provides))
    named = [g for g in groups if re.match(r"[\w.+-]+-abi\b", g)]
    check(named == abi, "the package depends on %s for the toolkit's private ABI, not on %s alone"
          % (named, abi[0]))
    return qt


def check_window_identity(session, window, entry, icon_dir, app_id):
    """The window carries the class its desktop entry names, and the program's icon."""
    wm_class = session.run("xprop", "-id", window, "-notype", "WM_CLASS").stdout.decode()
    m = re.search(r'WM_CLASS = "([^"]*)", "([^"]*)"', wm_class)
    check(m, "the window has no WM_CLASS: %s" % wm_class.strip())
    wanted = desktop_value(entry, "StartupWMClass")
    check(m.group(2) == wanted, "the window's class is %r, the desktop entry's StartupWMClass %r"
          % (m.group(2), wanted))

    text = session.run("xprop", "-id", window, "-notype", "32c", "_NET_WM_ICON").stdout.decode()
    check("=" in text, "the window has no icon: %s" % text.strip())
    values = [int(v) for v in text.split("=", 1)[1].replace("\n", "").split(",")]
    images, at = {}, 0
    while at + 2 <= len(values):
        w, h = values[at], values[at + 1]
        images[(w, h)] = values[at + 2:at + 2 + w * h]
        at += 2 + w * h
    check(sorted(images) == [(n, n) for n in WINDOW_ICON_SIZES],
          "the window's icon has the sizes %s" % sorted(images))
    for n in WINDOW_ICON_SIZES:
        # The one size the theme does not have is checked against the source's image.
        want = png_argb(os.path.join(icon_dir, "%dx%d/apps/%s.png" % (n, n, app_id)) if n in ICON_SIZES
                        else os.path.join(HERE, "..", "..", "res", "icons", "velmora-%d.png" % n))
        got = images[(n, n)]
        # Where a pixel is fully transparent its colour is nobody's business.
        same = all(g == w or (g >> 24 == 0 and w >> 24 == 0) for g, w in zip(got, want))
        check(len(got) == len(want) and same, "the window's %dx%d icon is not the installed one" % (n, n))


def check_wayland_app_id(binary, app_id, tmp):
    """On a Wayland desktop the program's windows carry the desktop entry's id
    as their application id. A headless compositor shows them, and the
    client's own protocol log tells what it asked for."""
    runtime = os.path.join(tmp, "wayland-runtime")
    os.mkdir(runtime, 0o700)
    env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM")}
    env["XDG_RUNTIME_DIR"] = runtime
    procs = []
    try:
        with open(os.path.join(tmp, "weston.log"), "w+") as weston_log, \
                open(os.path.join(tmp, "wayland-client.log"), "w+") as client_log:
            procs.append(subprocess.Popen(
                ["weston", "--no-config", "--backend=headless-backend.so", "--socket=velmora-test",
                 "--idle-time=0"], env=env, stdout=weston_log, stderr=subprocess.STDOUT,
                preexec_fn=e2e.die_with_parent))
            e2e.deadline_loop(15, "the compositor's socket",
                              lambda: os.path.exists(os.path.join(runtime, "velmora-test")))
            env.update(WAYLAND_DISPLAY="velmora-test", QT_QPA_PLATFORM="wayland", WAYLAND_DEBUG="client")
            procs.append(subprocess.Popen([binary], env=env, stdout=client_log, stderr=subprocess.STDOUT,
                                          preexec_fn=e2e.die_with_parent))

            def asked():
                check(procs[1].poll() is None, "velmora ended on Wayland with status %s:\n%s"
                      % (procs[1].returncode, open(client_log.name).read()[-2000:]))
                return re.findall(r'xdg_toplevel@\d+\.set_app_id\("([^"]*)"\)',
                                  e2e.protocol_text(open(client_log.name).read()))

            ids = e2e.deadline_loop(30, "a Wayland window with an application id", asked)
            check(set(ids) == {app_id}, "the Wayland windows ask for the application ids %s" % ids)
    finally:
        for proc in reversed(procs):
            proc.kill()
            proc.wait()


LINTIAN = ("lintian", "--pedantic", "--display-info", "--display-experimental")
# What hardening-check must find in the binary; the control flow's protection
# it also asks for needs C start-up files built with it, which Debian 12's
# are not (no program there has it), so it is reported but not required.
HARDENING = ("Position Independent Executable", "Stack protected", "Fortify Source functions",
             "Read-only relocations", "Immediate binding")


def package_version(version):
    """The version tools/package gives the packages on this Debian release:
    the Debian revision, then ~debNNu1 for release NN."""
    with open(os.path.join(HERE, "..", "..", "debian", "changelog"), encoding="utf-8") as f:
        base = re.match(r"velmora \(([^)]+)\)", f.readline()).group(1)
    check(base.startswith(version + "-"), "debian/changelog is at %s, the project at %s" % (base, version))
    release = re.search(r'^VERSION_ID="?(\d+)', open("/etc/os-release").read(), re.M)
    return base + ("~deb%su1" % release.group(1) if release else "")


def check_hardening(binary):
    report = run("hardening-check", binary, ok=(0, 1))
    print(report.strip())
    for name in HARDENING:
        check(re.search(r"^ %s: yes" % re.escape(name), report, re.M),
              "hardening-check does not find %s in the binary" % name)


def check_install_and_purge(deb, listing):
    """apt installs the package with what it depends on, and purging it
    leaves nothing of it behind."""
    if installed_version("velmora") is not None:
        print("velmora is installed on this machine already: not installing the package over it")
        return
    sudo = [] if os.geteuid() == 0 else ["sudo", "-n"]
    if sudo and subprocess.run(sudo + ["true"], capture_output=True).returncode != 0:
        print("not root, and sudo asks for a password: the package is not installed")
        return
    apt = sudo + ["apt-get", "-o", "DPkg::Lock::Timeout=120", "-y", "-q", "--no-install-recommends"]
    env = dict(os.environ, DEBIAN_FRONTEND="noninteractive")
    run(*apt, "install", os.path.abspath(deb), env=env)
    try:
        check(installed_version("velmora") is not None, "apt did not install the package")
        check(os.access("/usr/bin/velmora", os.X_OK), "the installed package has no /usr/bin/velmora")
    finally:
        run(*apt, "purge", "velmora", env=env)
    left = run("dpkg-query", "-W", "-f", "${db:Status-Abbrev}", "velmora", ok=(0, 1)).strip()
    check(left in ("", "un"), "dpkg still knows velmora after the purge: %r" % left)
    files = [line.split(None, 5)[5][1:] for line in listing.splitlines() if not line.startswith("d")]
    remaining = [f for f in files if os.path.lexists(f)]
    check(not remaining, "the purge left %s" % remaining)
    print("apt installed the package and purged it: none of its %d files is left" % len(files))


def check_deb(app_id, version):
    arch = run("dpkg", "--print-architecture").strip()
    full = package_version(version)
    tmp = tempfile.mkdtemp(prefix="velmora-deb-")
    session = None
    try:
        # The package as tools/package makes it, with dpkg-buildpackage: the
        # fast tests run in it too.
        out = os.path.join(tmp, "out")
        run(os.path.join(HERE, "..", "..", "tools", "package"), out, timeout=900)
        debs = sorted(f for f in os.listdir(out) if f.endswith(".deb"))
        name = "velmora_%s_%s.deb" % (full, arch)
        dbgsym = "velmora-dbgsym_%s_%s.deb" % (full, arch)
        check(debs == sorted([name, dbgsym]), "dpkg-buildpackage made %s, not %s and %s" % (debs, name, dbgsym))
        deb = os.path.join(out, name)
        print("built %s (%d bytes) and %s" % (name, os.path.getsize(deb), dbgsym))

        # Debian's own review of the source and the packages: not a word,
        # what is overridden having its reason in debian/.
        changes = os.path.join(out, "velmora_%s_%s.changes" % (full, arch))
        said = [line for line in run(*LINTIAN, changes, merge=True).splitlines()
                if line != "running with root privileges is not recommended!"]
        check(not said, "lintian says:\n" + "\n".join(said))
        print("%s: no tag" % " ".join(LINTIAN))

        fields = dict(re.findall(r"^([\w-]+): (.*)$",
                                 run("dpkg-deb", "-f", deb, "Package", "Version", "Architecture",
                                     "Depends", "Maintainer"), re.M))
        check(fields.get("Package") == "velmora" and fields.get("Version") == full
              and fields.get("Architecture") == arch, "the package's fields are %s" % fields)
        check(fields.get("Maintainer") and fields.get("Depends"),
              "the package names no maintainer or no dependency")

        # Its contents: the installed files under /usr, owned by root, with
        # only the binary executable and every folder rwxr-xr-x, whatever
        # the umask of the build.
        listing = run("dpkg-deb", "-c", deb)
        regular = {}
        for line in listing.splitlines():
            parts = line.split(None, 5)
            check(parts[1] == "root/root", "a file is owned by %s: %s" % (parts[1], line))
            if parts[0].startswith("-"):
                regular[parts[5]] = parts[0]
            else:
                check(parts[0] == "drwxr-xr-x", "a folder has the mode %s: %s" % (parts[0], line))
        wanted = expected_files(app_id) | {"share/doc/velmora/changelog.Debian.gz"}
        check_same_files(set(regular), {"./usr/" + f for f in wanted}, name)
        for path, mode in regular.items():
            want = "-rwxr-xr-x" if path == "./usr/bin/velmora" else "-rw-r--r--"
            check(mode == want, "%s has the mode %s" % (path, mode))

        root = os.path.join(tmp, "root")
        run("dpkg-deb", "-x", deb, root)
        binary = os.path.join(root, "usr/bin/velmora")
        qt = check_depends(binary, fields["Depends"])
        print("Depends: %s" % fields["Depends"])
        print("it links %s; each comes from a declared dependency" % ", ".join(qt))
        check_hardening(binary)

        # The debug symbols are the binary's, by its build id.
        build_id = re.search(r"Build ID: ([0-9a-f]+)", run("readelf", "-n", binary)).group(1)
        check(run("dpkg-deb", "-f", os.path.join(out, dbgsym), "Build-Ids").strip() == build_id,
              "%s is not for the binary's build id %s" % (dbgsym, build_id))
        check("./usr/lib/debug/.build-id/%s/%s.debug" % (build_id[:2], build_id[2:])
              in run("dpkg-deb", "-c", os.path.join(out, dbgsym)), "%s holds no debug file" % dbgsym)

        # The packaged program runs on its own, away from the build tree.
        entry = os.path.join(root, "usr/share/applications", app_id + ".desktop")
        icons = os.path.join(root, "usr/share/icons/hicolor")
        session = e2e.Session(binary, "package")
        session.start_server()
        session.start_app()
        hint = session.hint_box()
        check_window_identity(session, hint, entry, icons, app_id)
        print("the packaged binary shows the hint box, with the program's class and icon")
        main = session.dismiss_hint(hint)
        check_window_identity(session, main, entry, icons, app_id)
        print("and then its main window, with the same class and icon")
        session.key(main, "Escape")
        session.expect_exit("Escape on the main window")
        # A distribution's build is no developer's: it prints no trace.
        traced = re.findall(r"^.*\.(?:cpp|h)\(\d+\): .*$", session.program_output(), re.M)
        check(not traced, "the packaged program prints the developer trace:\n" + "\n".join(traced))
        print("and it prints no trace")

        check_wayland_app_id(binary, app_id, tmp)
        print("on Wayland its window's application id is %s" % app_id)

        check_install_and_purge(deb, listing)
    except Failure:
        if session is not None:
            session.report_failure()
        raise
    finally:
        if session is not None:
            session.close()
        shutil.rmtree(tmp, ignore_errors=True)


def main(argv):
    try:
        if len(argv) == 4 and argv[1] == "install":
            check_install(os.path.abspath(argv[2]), argv[3])
        elif len(argv) == 4 and argv[1] == "deb":
            check_deb(argv[2], argv[3])
        else:
            print("\n".join(__doc__.strip().splitlines()[2:4]), file=sys.stderr)
            return 2
    except Failure as failure:
        print("FAIL: %s" % failure, file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.stdout.reconfigure(line_buffering=True)
    sys.exit(main(sys.argv))
