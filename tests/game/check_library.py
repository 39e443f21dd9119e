#!/usr/bin/python3
"""What libvelmora.so shows a loader: its exported symbols and the libraries it needs.

  check_library.py symbols LIB JAVA_SRC_DIR [EXTRA ...]
      Every defined dynamic symbol of LIB must be JNI_OnLoad, a native method declared by a
      class under JAVA_SRC_DIR (named by the JNI rule Java_<package>_<class>_<method>) or one
      of the EXTRA names; and every such native must be exported (a Java host calling a missing
      one dies with UnsatisfiedLinkError).
  check_library.py needed LIB [--sanitized | --android]
      Every NEEDED entry of LIB must be a library an Android build can bundle or the system
      has (GLES2, the text, image, zip, XML, JSON and MP3 libraries, the C and C++ runtime); desktop
      libraries (SDL, curl, X11, Wayland, EGL) fail. --sanitized also lets the sanitizer
      runtimes through. --android checks a library built for Android: only the platform's own
      libraries (libc, libm, libdl, libz, libGLESv2, liblog, libandroid, libaaudio, libOpenSLES)
      and the NDK's libc++_shared, each by its unversioned name (libz.so, not libz.so.1: the
      device has no versioned names) and no glibc loader.
  check_library.py selftest
      The checks above on made-up tool output.

Tools: nm -D --defined-only and readelf -d (binutils); the environment variables NM and READELF
name others (a cross build's own binutils).
"""
import os
import re
import subprocess
import sys

# NEEDED entries a portable build may have: the name before ".so".
ALLOWED_NEEDED = {
    "libGLESv2", "libfreetype", "libharfbuzz", "libpng16", "libdeflate", "libz", "libpugixml",
    "libsimdjson", "libmpg123", "libzip", "libstdc++", "libm", "libgcc_s", "libc",
    # parts of the C library on glibc systems
    "libdl", "libpthread", "librt",
}
# An Android library may need only what the platform provides, plus the NDK's C++ runtime that
# the app packages beside it.
ANDROID_NEEDED = {
    "libc", "libm", "libdl", "libz", "libGLESv2", "liblog", "libandroid", "libaaudio", "libOpenSLES",
    "libc++_shared",
}
# The dynamic loader itself (ld-linux-x86-64.so.2, ld-linux-aarch64.so.1, ...).
LOADER = re.compile(r"^ld-linux[-\w]*\.so(\.\d+)*$")


def jni_mangle(text):
    """The JNI short-name escape of one name part."""
    out = []
    for ch in text:
        if ch == "_":
            out.append("_1")
        elif ch == ";":
            out.append("_2")
        elif ch == "[":
            out.append("_3")
        elif ch.isascii() and ch.isalnum():
            out.append(ch)
        else:
            out.append("_0%04x" % ord(ch))
    return "".join(out)


NATIVE = re.compile(r"\bnative\s+[\w.<>\[\]]+\s+(\w+)\s*\(")
PACKAGE = re.compile(r"^\s*package\s+([\w.]+)\s*;", re.M)


def declared_natives(java_files):
    """{symbol: 'file:method'} for the native methods of the top-level class of each file."""
    found, errors = {}, []
    for path, text in java_files:
        m = PACKAGE.search(text)
        package = m.group(1) if m else ""
        cls = os.path.splitext(os.path.basename(path))[0]
        prefix = "Java_" + "_".join(jni_mangle(p) for p in package.split(".") if p) + "_" + jni_mangle(cls) + "_"
        if not package:
            prefix = "Java_" + jni_mangle(cls) + "_"
        for method in NATIVE.findall(text):
            symbol = prefix + jni_mangle(method)
            if symbol in found:
                errors.append("%s: native %s is overloaded (the JNI long names are not checked)" % (path, method))
            found[symbol] = "%s:%s" % (path, method)
    return found, errors


def parse_nm(text):
    """Defined global symbols of `nm -D --defined-only` output."""
    symbols = set()
    for line in text.splitlines():
        parts = line.split()
        if len(parts) < 3:
            continue
        kind, name = parts[1], parts[2]
        if kind in "UwvN" or not kind.isalpha():
            continue
        symbols.add(name.split("@")[0])
    return symbols


def parse_needed(text):
    return re.findall(r"\(NEEDED\)\s+Shared library: \[([^\]]+)\]", text)


def check_symbols(exported, natives, extra):
    expected = set(natives) | set(extra) | {"JNI_OnLoad"}
    errors = []
    for name in sorted(exported - expected):
        errors.append("exported but not a JNI entry point: %s" % name)
    for name in sorted(expected - exported - set(extra)):
        where = natives.get(name, name)
        errors.append("not exported: %s (%s)" % (name, where))
    for name in sorted(set(extra) - exported):
        errors.append("not exported: %s" % name)
    return errors


# A sanitizer build links its runtimes into every binary; they are not part of what ships.
# gcc's runtimes, and clang's shared ones (libclang_rt.asan-x86_64.so and the like).
SANITIZER_RUNTIMES = {"libasan", "libubsan", "libtsan", "liblsan"}
CLANG_SANITIZER_RUNTIME = re.compile(r"^libclang_rt\.(asan|ubsan_standalone|tsan)-[a-z0-9_]+$")


def check_needed(needed, sanitized=False, android=False):
    errors = []
    if android:
        for lib in needed:
            base, so, version = lib.partition(".so")
            if base not in ANDROID_NEEDED:
                errors.append("needs a library Android does not provide: %s" % lib)
            elif not so or version:
                errors.append("needs a versioned name Android does not have: %s (want %s.so)" % (lib, base))
        return errors
    for lib in needed:
        if LOADER.match(lib):
            continue
        base = lib.split(".so")[0]
        if sanitized and (base in SANITIZER_RUNTIMES or CLANG_SANITIZER_RUNTIME.match(base)):
            continue
        if base not in ALLOWED_NEEDED:
            errors.append("needs a library outside the portable set: %s" % lib)
    return errors


def run(args):
    return subprocess.run(args, check=True, capture_output=True, text=True).stdout


def java_sources(root):
    files = []
    for dirpath, _, names in os.walk(root):
        for n in sorted(names):
            if n.endswith(".java"):
                p = os.path.join(dirpath, n)
                with open(p, encoding="utf-8") as f:
                    files.append((p, f.read()))
    return files


def selftest():
    java = [("x/org/vexel/lib/VexelRenderer.java",
             "package org.vexel.lib;\npublic class VexelRenderer {\n"
             "  public static native void nativeInit(int w, int h);\n"
             "  public static native boolean nativeKeyBack();\n"
             "  static native void native_odd(int[] ids);\n  void notNative() {}\n}\n")]
    natives, errors = declared_natives(java)
    assert not errors, errors
    assert set(natives) == {"Java_org_vexel_lib_VexelRenderer_nativeInit", "Java_org_vexel_lib_VexelRenderer_nativeKeyBack",
                            "Java_org_vexel_lib_VexelRenderer_native_1odd"}, natives
    nm = ("0000000000001000 T JNI_OnLoad\n0000000000001010 T Java_org_vexel_lib_VexelRenderer_nativeInit\n"
          "0000000000001020 T Java_org_vexel_lib_VexelRenderer_nativeKeyBack\n"
          "0000000000001030 T Java_org_vexel_lib_VexelRenderer_native_1odd\n0000000000001040 T tracker\n")
    base = parse_nm(nm)
    cases = [
        ("all there", base, True),
        ("an engine function leaks", base | {"_ZN5vexel8Director11getInstanceEv"}, False),
        ("a weak inline leaks", parse_nm(nm + "0000000000001050 W _ZNSt6vectorIiSaIiEE9push_backEOi\n"), False),
        ("a data symbol leaks", parse_nm(nm + "0000000000004000 B g_counter\n"), False),
        ("a native is missing", base - {"Java_org_vexel_lib_VexelRenderer_nativeKeyBack"}, False),
        ("the extra entry is missing", base - {"tracker"}, False),
        ("JNI_OnLoad is missing", base - {"JNI_OnLoad"}, False),
        ("undefined symbols do not count", parse_nm(nm + "                 U SDL_Init\n"), True),
    ]
    for name, exported, ok in cases:
        errors = check_symbols(exported, natives, ["tracker"])
        assert (not errors) == ok, "%s: %s" % (name, errors)
    readelf = (" 0x0000000000000001 (NEEDED)             Shared library: [libGLESv2.so.2]\n"
               " 0x0000000000000001 (NEEDED)             Shared library: [libstdc++.so.6]\n"
               " 0x0000000000000001 (NEEDED)             Shared library: [libc.so.6]\n"
               " 0x0000000000000001 (NEEDED)             Shared library: [ld-linux-x86-64.so.2]\n")
    good = parse_needed(readelf)
    assert good == ["libGLESv2.so.2", "libstdc++.so.6", "libc.so.6", "ld-linux-x86-64.so.2"], good
    for lib, ok in [(None, True), ("libSDL2-2.0.so.0", False), ("libSDL2_mixer-2.0.so.0", False),
                    ("libcurl.so.4", False), ("libX11.so.6", False), ("libwayland-client.so.0", False),
                    ("libEGL.so.1", False), ("libmpg123.so.0", True), ("libz.so.1", True),
                    ("libzstd.so.1", False)]:
        needed = good + ([lib] if lib else [])
        assert (not check_needed(needed)) == ok, "%s: %s" % (lib, check_needed(needed))
    # The sanitizer runtimes pass only in a sanitizer build, and nothing else passes with them.
    assert check_needed(good + ["libasan.so.8"]), "libasan allowed in a normal build"
    assert not check_needed(good + ["libasan.so.8", "libubsan.so.1"], sanitized=True)
    assert not check_needed(good + ["libclang_rt.asan-x86_64.so"], sanitized=True)
    assert check_needed(good + ["libclang_rt.asan-x86_64.so"]), "a sanitizer runtime allowed in a plain build"
    assert check_needed(good + ["libclang_rt.profile-x86_64.so"], sanitized=True), "a non-sanitizer runtime allowed"
    assert check_needed(good + ["libSDL2-2.0.so.0"], sanitized=True), "SDL allowed in a sanitizer build"
    # Android: the platform's unversioned names only.
    android = parse_needed(" 0x0000000000000001 (NEEDED)             Shared library: [libGLESv2.so]\n"
                           " 0x0000000000000001 (NEEDED)             Shared library: [liblog.so]\n"
                           " 0x0000000000000001 (NEEDED)             Shared library: [libandroid.so]\n"
                           " 0x0000000000000001 (NEEDED)             Shared library: [libc++_shared.so]\n"
                           " 0x0000000000000001 (NEEDED)             Shared library: [libm.so]\n"
                           " 0x0000000000000001 (NEEDED)             Shared library: [libc.so]\n")
    assert android == ["libGLESv2.so", "liblog.so", "libandroid.so", "libc++_shared.so", "libm.so", "libc.so"], android
    for lib, ok in [(None, True), ("libaaudio.so", True), ("libOpenSLES.so", True), ("libdl.so", True),
                    ("libz.so", True), ("libz.so.1", False), ("libGLESv2.so.2", False), ("libstdc++.so.6", False),
                    ("libstdc++.so", False), ("libpng16.so", False), ("libfreetype.so", False),
                    ("libEGL.so", False), ("libSDL2.so", False), ("ld-linux-aarch64.so.1", False),
                    ("libc++_shared.so.1", False), ("liblog", False)]:
        needed = android + ([lib] if lib else [])
        errors = check_needed(needed, android=True)
        assert (not errors) == ok, "android %s: %s" % (lib, errors)
    # A glibc build's entries are refused in Android mode, and Android's pass no desktop check.
    assert check_needed(good, android=True), "a glibc library passed the Android check"
    print("selftest: all cases hold")
    return 0


def main(argv):
    if len(argv) >= 2 and argv[1] == "selftest":
        return selftest()
    if len(argv) >= 4 and argv[1] == "symbols":
        lib, java_dir, extra = argv[2], argv[3], argv[4:]
        natives, errors = declared_natives(java_sources(java_dir))
        exported = parse_nm(run([os.environ.get("NM") or "nm", "-D", "--defined-only", lib]))
        errors += check_symbols(exported, natives, extra)
        label = "%d exported symbols" % len(exported)
    elif len(argv) in (3, 4) and argv[1] == "needed" and argv[3:] in ([], ["--sanitized"], ["--android"]):
        lib = argv[2]
        needed = parse_needed(run([os.environ.get("READELF") or "readelf", "-d", lib]))
        errors = check_needed(needed, sanitized=argv[3:] == ["--sanitized"], android=argv[3:] == ["--android"])
        label = "NEEDED: " + " ".join(needed)
    else:
        sys.stderr.write(__doc__)
        return 2
    for e in errors:
        print("FAILED: %s" % e)
    print("%s: %s, %s" % (os.path.basename(lib), label, "ok" if not errors else "%d problems" % len(errors)))
    return 1 if errors else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
