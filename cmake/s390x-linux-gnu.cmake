# Cross build for IBM Z Linux with Debian's g++-s390x-linux-gnu; the tests run
# under qemu-s390x.  The target is big-endian and its long double is
# binary128, so the build uses the software extended format.
set(CMAKE_SYSTEM_PROCESSOR s390x)
set(cross_triplet s390x-linux-gnu)
set(cross_emulator qemu-s390x)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
