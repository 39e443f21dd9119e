# Cross build for 64-bit ARM Linux with Debian's cross compilers (crossbuild-essential-arm64)
# against a sysroot of Debian arm64 packages (what `scripts/cross arm64` makes).
#
#   cmake -S . -B build-arm64 -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake \
#         -DVELMORA_SYSROOT=/path/to/sysroot
#
# VELMORA_SYSROOT (a cache variable, or the environment variable of that name) is the folder
# the packages were unpacked into. Programs built here run under qemu-user with the sysroot as
# its library prefix: CMake's CMAKE_CROSSCOMPILING_EMULATOR, which ctest and the script tests
# put in front of every target program.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

if(NOT VELMORA_SYSROOT AND DEFINED ENV{VELMORA_SYSROOT})
  set(VELMORA_SYSROOT "$ENV{VELMORA_SYSROOT}")
endif()
if(NOT VELMORA_SYSROOT OR NOT EXISTS "${VELMORA_SYSROOT}/usr/include/aarch64-linux-gnu")
  message(FATAL_ERROR "aarch64 toolchain: set VELMORA_SYSROOT to an arm64 sysroot (scripts/cross arm64 makes one); "
                      "got '${VELMORA_SYSROOT}'")
endif()
set(VELMORA_SYSROOT "${VELMORA_SYSROOT}" CACHE PATH "arm64 sysroot (unpacked Debian arm64 packages)")
# try_compile projects see the variable too.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES VELMORA_SYSROOT)

set(CMAKE_SYSROOT "${VELMORA_SYSROOT}")
set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)

# Headers, libraries and CMake packages come from the sysroot only; programs (python3, javac,
# pkg-config) from the build machine.
set(CMAKE_FIND_ROOT_PATH "${VELMORA_SYSROOT}")
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# pkg-config reads the sysroot's .pc files and prefixes their paths with the sysroot.
set(ENV{PKG_CONFIG_DIR} "")
set(ENV{PKG_CONFIG_LIBDIR}
    "${VELMORA_SYSROOT}/usr/lib/aarch64-linux-gnu/pkgconfig:${VELMORA_SYSROOT}/usr/share/pkgconfig")
set(ENV{PKG_CONFIG_SYSROOT_DIR} "${VELMORA_SYSROOT}")

# The libraries' own dependencies (libpng -> libz, SDL -> X11, ...) are found in the sysroot's
# library folders when linking.
set(CMAKE_EXE_LINKER_FLAGS_INIT
    "-Wl,-rpath-link,${VELMORA_SYSROOT}/lib/aarch64-linux-gnu -Wl,-rpath-link,${VELMORA_SYSROOT}/usr/lib/aarch64-linux-gnu")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "${CMAKE_EXE_LINKER_FLAGS_INIT}")

# Target programs run under user-mode emulation with the sysroot as their root for libraries.
find_program(VELMORA_QEMU_AARCH64 qemu-aarch64)
if(VELMORA_QEMU_AARCH64)
  set(CMAKE_CROSSCOMPILING_EMULATOR "${VELMORA_QEMU_AARCH64};-L;${VELMORA_SYSROOT}")
endif()

# The target's JDK: jni.h and libjvm.so for the embedded JVM, and the `java` launcher the Java
# tests run under the emulator. javac and jar stay the build machine's (the class files are the
# same on every architecture).
if(NOT VELMORA_TARGET_JDK AND EXISTS "${VELMORA_SYSROOT}/usr/lib/jvm/java-17-openjdk-arm64/include/jni.h")
  set(VELMORA_TARGET_JDK "${VELMORA_SYSROOT}/usr/lib/jvm/java-17-openjdk-arm64" CACHE PATH "JDK of the target")
endif()
