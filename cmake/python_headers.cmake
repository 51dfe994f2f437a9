# The Python headers must be those of the interpreter the modules are built
# for: a debug interpreter (python3-dbg) has its own pyconfig.h (Py_DEBUG,
# reference-count debugging) and its own object layout. A tree configured
# before for another interpreter keeps the include folder found then, so the
# folder the interpreter names is set before the search, and the build stops
# when the headers found do not match the interpreter's debug mode.
#
# Debian's debug include folder holds symbolic links to the release headers
# beside its own pyconfig.h. GCC names a system header by its resolved path,
# so "pyconfig.h" included from the linked Python.h would be the release one:
# headers keep the folder they were found in.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  set(TZ_HEADER_PATH_FLAGS -fno-canonical-system-headers)
  add_compile_options(${TZ_HEADER_PATH_FLAGS})
endif()

# tazvel_python_query(<out> <code>): what Python3_EXECUTABLE prints for code.
function(tazvel_python_query out code)
  execute_process(COMMAND "${Python3_EXECUTABLE}" -c "${code}" OUTPUT_VARIABLE value
                  RESULT_VARIABLE failed OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(failed)
    message(FATAL_ERROR "${Python3_EXECUTABLE} could not run: ${code}")
  endif()
  set(${out} "${value}" PARENT_SCOPE)
endfunction()

# Before find_package(Python3): the include folder of the given interpreter.
macro(tazvel_python_headers_before)
  if(Python3_EXECUTABLE)
    tazvel_python_query(TZ_PYTHON_INCLUDE "import sysconfig; print(sysconfig.get_path('include'))")
    if(NOT "${Python3_INCLUDE_DIR}" STREQUAL "${TZ_PYTHON_INCLUDE}")
      set(Python3_INCLUDE_DIR "${TZ_PYTHON_INCLUDE}" CACHE PATH "The include folder of Python3_EXECUTABLE" FORCE)
      unset(_Python3_INCLUDE_DIR CACHE)
    endif()
  endif()
endmacro()

# After it: the headers found are the interpreter's, in its debug mode.
macro(tazvel_python_headers_check)
  tazvel_python_query(TZ_PYTHON_INCLUDE "import sysconfig; print(sysconfig.get_path('include'))")
  tazvel_python_query(TZ_PYTHON_DEBUG "import sys; print(int(hasattr(sys, 'gettotalrefcount')))")
  if(NOT TZ_PYTHON_INCLUDE IN_LIST Python3_INCLUDE_DIRS)
    message(FATAL_ERROR "Python headers ${Python3_INCLUDE_DIRS} are not those of ${Python3_EXECUTABLE} "
                        "(${TZ_PYTHON_INCLUDE})")
  endif()
  # Compiled as the modules are: Python.h from a system include folder.
  include(CheckCXXSourceCompiles)
  list(TRANSFORM Python3_INCLUDE_DIRS PREPEND "-isystem " OUTPUT_VARIABLE TZ_REQUIRED)
  list(JOIN TZ_REQUIRED " " TZ_REQUIRED)
  string(JOIN " " CMAKE_REQUIRED_FLAGS ${TZ_HEADER_PATH_FLAGS} "${TZ_REQUIRED}")
  set(CMAKE_REQUIRED_QUIET ON)
  unset(TZ_HEADERS_DEBUG CACHE)
  check_cxx_source_compiles("#include <Python.h>
#ifndef Py_DEBUG
#error release headers
#endif
int main() { return 0; }" TZ_HEADERS_DEBUG)
  unset(CMAKE_REQUIRED_FLAGS)
  if(TZ_PYTHON_DEBUG AND NOT TZ_HEADERS_DEBUG)
    message(FATAL_ERROR "${Python3_EXECUTABLE} is a debug interpreter, but ${Python3_INCLUDE_DIRS} "
                        "holds release headers (no Py_DEBUG in pyconfig.h)")
  elseif(NOT TZ_PYTHON_DEBUG AND TZ_HEADERS_DEBUG)
    message(FATAL_ERROR "${Python3_EXECUTABLE} is a release interpreter, but ${Python3_INCLUDE_DIRS} "
                        "holds debug headers (Py_DEBUG in pyconfig.h)")
  endif()
endmacro()
