# The floors of src/, and the test that holds them: run with `cmake -DSRC=<src folder> -P layering.cmake`
# (the `layering` CTest test). Every #include "..." of a file under src/ must name a header in a
# folder its own folder may include, by the table below; a quoted include of any other folder, or of
# a file outside src/, fails the test with the file, the line and the include. Angle-bracket includes
# (the standard library, GTK, WebKit) are not looked at.
#
# The floors, lowest first: base; platform (the backend interface) and its backends; shell; stores;
# fill; talks; app, the composition root; and src/main.cc, the program's entry. A folder includes
# only its own floor and those below; the subsystems above the shell do not include one another,
# except the fill, which reads the stores.

cmake_minimum_required(VERSION 3.25)

set(ZORVEL_LAYERS
  "base: base"
  "platform: base platform"
  "platform/fake: base platform platform/fake"
  "platform/gtk: base platform platform/gtk"
  "platform/gtk/webext: platform/gtk/webext platform/gtk"
  "shell: base platform shell"
  "stores: base platform shell stores"
  "fill: base platform shell stores fill"
  "talks: base platform shell talks"
  "app: base platform shell stores fill talks app"
  ".: base platform platform/gtk app")

if(NOT SRC OR NOT IS_DIRECTORY "${SRC}")
  message(FATAL_ERROR "layering: give the src folder as -DSRC=<path>")
endif()

foreach(row IN LISTS ZORVEL_LAYERS)
  string(REGEX MATCH "^([^:]+): (.*)$" _ "${row}")
  string(REPLACE " " ";" allowed "${CMAKE_MATCH_2}")
  set("_may_${CMAKE_MATCH_1}" ${allowed})
  list(APPEND _folders "${CMAKE_MATCH_1}")
endforeach()

file(GLOB_RECURSE _files RELATIVE "${SRC}" "${SRC}/*.h" "${SRC}/*.cc")
list(SORT _files)
set(_faults 0)
foreach(file IN LISTS _files)
  get_filename_component(folder "${file}" DIRECTORY)
  if(folder STREQUAL "")
    set(folder ".")
  endif()
  if(NOT folder IN_LIST _folders)
    message(SEND_ERROR "${file}: folder ${folder} is not in the layering table")
    math(EXPR _faults "${_faults} + 1")
    continue()
  endif()
  file(STRINGS "${SRC}/${file}" lines)
  set(n 0)
  foreach(line IN LISTS lines)
    math(EXPR n "${n} + 1")
    if(NOT line MATCHES "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\"")
      continue()
    endif()
    set(inc "${CMAKE_MATCH_1}")
    # A path without a folder, or one starting with ./ or ../, is read from the including file's folder;
    # any other is read from src/.
    if(inc MATCHES "^\\.\\.?/" OR NOT inc MATCHES "/")
      cmake_path(APPEND folder "${inc}" OUTPUT_VARIABLE target)
      cmake_path(NORMAL_PATH target)
    else()
      set(target "${inc}")
    endif()
    cmake_path(GET target PARENT_PATH target_folder)
    if(target_folder STREQUAL "")
      set(target_folder ".")
    endif()
    if(target MATCHES "^\\.\\./" OR NOT EXISTS "${SRC}/${target}")
      message(SEND_ERROR "${file}:${n}: #include \"${inc}\" names no file under src/")
      math(EXPR _faults "${_faults} + 1")
    elseif(NOT target_folder IN_LIST "_may_${folder}")
      list(JOIN "_may_${folder}" ", " may)
      message(SEND_ERROR "${file}:${n}: #include \"${inc}\": ${folder} may not include ${target_folder} "
                         "(it may include: ${may})")
      math(EXPR _faults "${_faults} + 1")
    endif()
  endforeach()
endforeach()

list(LENGTH _files _count)
if(_faults GREATER 0)
  message(FATAL_ERROR "layering: ${_faults} include(s) against the floors in ${_count} files")
endif()
message(STATUS "layering: ${_count} files, every include within its floor")
