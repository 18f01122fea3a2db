# Whether the Python module is built: sets LOGISTIC_MAP_PYTHON_MODULE, and
# where it is, finds pybind11 and the Python it builds for.  Not in cross
# builds (the host's Python cannot load it) nor under the sanitizers (Python
# would need their runtime loaded before it).

# A project that takes this one in gets the module only when it asks for it.
option(LOGISTIC_MAP_PYTHON "Build the Python module where pybind11 is found" ${PROJECT_IS_TOP_LEVEL})
set(LOGISTIC_MAP_PYTHON_MODULE OFF)
if(CMAKE_CROSSCOMPILING OR CMAKE_CXX_FLAGS MATCHES "-fsanitize=" OR NOT LOGISTIC_MAP_PYTHON)
  return()
endif()
# Debian's interpreter, which has Debian's numpy, before any other python3 on PATH.
if(NOT DEFINED Python_EXECUTABLE AND EXISTS /usr/bin/python3)
  set(Python_EXECUTABLE /usr/bin/python3 CACHE FILEPATH "The Python the module is built for")
endif()
set(PYBIND11_FINDPYTHON ON)
find_package(pybind11 2.6 CONFIG QUIET)
if(NOT pybind11_FOUND)
  message(STATUS "pybind11 not found: the Python module is not built")
  return()
endif()
set(LOGISTIC_MAP_PYTHON_MODULE ON)
