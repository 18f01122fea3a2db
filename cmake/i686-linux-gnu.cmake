# Cross build for 32-bit x86 Linux with Debian's g++-i686-linux-gnu; the tests
# run under qemu-i386.  Long double is the x87 format there too, stored in 12
# bytes by the 32-bit ABI, so the build uses the processor's format.
set(CMAKE_SYSTEM_PROCESSOR i686)
set(cross_triplet i686-linux-gnu)
set(cross_emulator qemu-i386)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
# The host has 32-bit x86 libraries of its own (/lib32, package libc6-i386),
# which the target's loader finds through the host's /etc/ld.so.cache: a libc
# of another build than the loader, with which pthread_create and fork() spin
# without end.  The target's own, first on the library path, are found first.
list(APPEND CMAKE_CROSSCOMPILING_EMULATOR -E LD_LIBRARY_PATH=/lib)
