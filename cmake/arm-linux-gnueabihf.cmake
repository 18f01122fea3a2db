# Cross build for 32-bit ARM Linux (hard float) with Debian's
# g++-arm-linux-gnueabihf; the tests run under qemu-arm.  There long double
# is binary64 and there is no 128-bit integer type, so the build uses the
# software extended format with the portable 64 x 64-bit multiply.
set(CMAKE_SYSTEM_PROCESSOR arm)
set(cross_triplet arm-linux-gnueabihf)
set(cross_emulator qemu-arm)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
