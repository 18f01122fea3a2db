# Packages of what the install component logistic-map holds, and nothing else
# the build may have (tests, benchmarks): a .deb and a .tar.gz of the Unix
# tree, a .zip for Windows. Name, version and summary come from project().
set(CPACK_PACKAGE_VENDOR "the logistic-map authors")
set(CPACK_PACKAGE_CONTACT "logistic-map authors <logistic-map@example.org>")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_RESOURCE_FILE_README ${PROJECT_SOURCE_DIR}/README.md)
set(CPACK_INSTALL_CMAKE_PROJECTS "${PROJECT_BINARY_DIR};${PROJECT_NAME};logistic-map;/")
set(CPACK_STRIP_FILES ON)
if(WIN32)
  set(CPACK_GENERATOR ZIP)
elseif(CMAKE_SYSTEM_NAME STREQUAL "Linux")
  set(CPACK_GENERATOR DEB TGZ)
else()
  set(CPACK_GENERATOR TGZ)
endif()

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION math)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION [[
logistic-map asks for a growth parameter r, a starting value x0 and a
number of steps n, iterates the logistic map x(k+1) = r x(k) (1 - x(k))
n times and prints x(n) with six significant digits.

Every step is rounded in the x87 80-bit extended format, to nearest with
ties to even and without fused multiply-add, and decimal input is
converted correctly rounded, so an input gives the same digits on every
machine, even where the map is chaotic and one wrong bit changes them all.

logistic-map-sweep computes the same values over a grid of r and n, the
bifurcation diagram, in one process on all processors: as a table of
rows r, x0, n and x(n), or as a density matrix for gnuplot; a grid can be
split into shards for several machines.

logistic-map-bifurcation draws the bifurcation diagram from a sweep with
gnuplot, which it needs (gnuplot-nox), and the Lyapunov exponent below it.

logistic-map-explore serves the diagram to a browser on this machine:
drag a rectangle or turn the wheel to zoom, and the window is computed
anew, with r bounds as exact decimals down to the last bit of the
extended format.

The Python module logistic_map gives the same values to numpy, as
longdouble arrays bit for bit, with the measures and the density counts.

logistic-map-locate prints the period-doubling cascade (each doubling,
each superstable r, Feigenbaum's delta and alpha) and every periodic
window of a period with its kneading word, each value enclosed with a
bound on its error and printed only to the digits the bound guarantees.]])
# A static program needs nothing at run time; a shared one gets its
# dependencies from the libraries it links. The diagram program is Python's,
# and draws with gnuplot, which only it needs.
set(CPACK_DEBIAN_PACKAGE_DEPENDS python3)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "gnuplot-nox | gnuplot")
# The Python module is a shared object, linked to the C and C++ libraries
# whatever the programs are, and makes numpy's arrays.
if(TARGET logistic_map_module)
  set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "${CPACK_DEBIAN_PACKAGE_RECOMMENDS}, python3-numpy")
endif()
if(NOT LOGISTIC_MAP_STATIC OR TARGET logistic_map_module)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
endif()

include(CPack)
