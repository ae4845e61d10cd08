# Builds for 64-bit Arm Linux on an x86-64 Debian machine: the cross g++, the arm64 libraries that a multiarch system
# keeps beside its own (dpkg --add-architecture arm64), and qemu-user to run what the build makes. scripts/test-arm64
# installs all three.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)

# The build runs its table generator, and CTest the tests, through this; the programs that those start need the
# emulator registered with binfmt_misc as well.
find_program(QUAR_AARCH64_EMULATOR NAMES qemu-aarch64-static qemu-aarch64 REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR "${QUAR_AARCH64_EMULATOR}")

# pkg-config knows nothing of the target and would hand out the build machine's libraries. Set in the environment, this
# also reaches the configure of a module that a test builds against an installed copy.
set(ENV{PKG_CONFIG_LIBDIR} "/usr/lib/aarch64-linux-gnu/pkgconfig:/usr/share/pkgconfig")
