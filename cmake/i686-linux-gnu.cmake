# Cross build for 32-bit x86 Linux with Debian's g++-i686-linux-gnu.  Long
# double is the x87 format there too, stored in 12 bytes by the 32-bit ABI, so
# the build uses the processor's format.
set(CMAKE_SYSTEM_PROCESSOR i686)
set(cross_triplet i686-linux-gnu)
set(cross_emulator qemu-i386)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
# An x86-64 processor runs 32-bit programs itself where the kernel lets it:
# then the tests run there, on the x87 the program was built for, some twenty
# times as fast as under qemu-i386, which is taken where the target's loader
# does not start.  The host's 32-bit libraries (/lib32, package libc6-i386),
# which the loader would otherwise find through the host's /etc/ld.so.cache,
# are of another build than that loader: with them pthread_create and fork()
# spin without end.  So the target's libraries come first either way: named
# to its loader, or first on qemu's library path.
set(target_loader /usr/${cross_triplet}/lib/ld-linux.so.2)
execute_process(COMMAND ${target_loader} --version
  RESULT_VARIABLE loader_status OUTPUT_QUIET ERROR_QUIET)
if(loader_status EQUAL 0)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${target_loader} --library-path /usr/${cross_triplet}/lib)
else()
  list(APPEND CMAKE_CROSSCOMPILING_EMULATOR -E LD_LIBRARY_PATH=/lib)
endif()
