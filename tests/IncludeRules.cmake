# Fails when an include breaks the tree's one-way rule, in the source tree TOP:
# - the service (src/) includes its own files and standard headers only, and
#   the seam (src/app/platform/) nothing but the seam and standard headers;
# - the handset includes its own files, and of the service the seam alone;
# - a manager of the handset does not include the whole Handset;
# - no quoted include anywhere climbs out of its folder with "../".
cmake_minimum_required(VERSION 3.20)

# A quoted include names a file from its component's root ("app/platform/Types.h",
# "kernel/Kernel.h").

# The C++ standard library's headers, and the C headers it carries.
set(standard_headers
  algorithm any array atomic barrier bit bitset cassert cctype cerrno cfloat charconv chrono
  cinttypes climits clocale cmath codecvt compare complex concepts condition_variable coroutine
  csetjmp csignal cstdarg cstddef cstdint cstdio cstdlib cstring ctime cuchar cwchar cwctype deque
  exception execution expected filesystem format forward_list fstream functional future
  initializer_list iomanip ios iosfwd iostream istream iterator latch limits list locale map
  memory memory_resource mutex new numbers numeric optional ostream queue random ranges ratio
  regex scoped_allocator semaphore set shared_mutex source_location span sstream stack
  stdexcept stop_token streambuf string string_view syncstream system_error thread tuple
  type_traits typeindex typeinfo unordered_map unordered_set utility valarray variant vector
  version)

set(faults "")

# Checks every include of the files matching GLOBS below TOP. QUOTED: where a
# quoted include may resolve, each as ROOT or ROOT=PREFIX (a folder relative to
# TOP, and what the name must begin with there); ANY for any name that does not
# climb with "../". ANGLED: STANDARD when only standard headers may come in
# angle brackets, ANY otherwise.
function(check_includes what angled)
  cmake_parse_arguments(arg "" "" "GLOBS;QUOTED" ${ARGN})
  set(found "")
  foreach(glob IN LISTS arg_GLOBS)
    file(GLOB_RECURSE files RELATIVE ${TOP} ${TOP}/${glob})
    list(APPEND found ${files})
  endforeach()
  set(local_faults "")
  foreach(file IN LISTS found)
    file(STRINGS ${TOP}/${file} lines REGEX "^[ \t]*#[ \t]*include")
    foreach(line IN LISTS lines)
      if(line MATCHES "#[ \t]*include[ \t]*\"([^\"]+)\"")
        set(name ${CMAKE_MATCH_1})
        set(resolved FALSE)
        if(NOT name MATCHES "(^|/)\\.\\./")
          foreach(place IN LISTS arg_QUOTED)
            if(place STREQUAL "ANY")
              set(resolved TRUE)
            else()
              string(REPLACE "=" ";" parts "${place}")
              list(GET parts 0 root)
              set(prefix "")
              list(LENGTH parts count)
              if(count GREATER 1)
                list(GET parts 1 prefix)
              endif()
              string(FIND "${name}" "${prefix}" at)
              if(at EQUAL 0 AND EXISTS ${TOP}/${root}/${name})
                set(resolved TRUE)
              endif()
            endif()
          endforeach()
        endif()
        if(NOT resolved)
          list(APPEND local_faults "${file}: \"${name}\" (${what})")
        endif()
      elseif(line MATCHES "#[ \t]*include[ \t]*<([^>]+)>")
        set(name ${CMAKE_MATCH_1})
        if(angled STREQUAL "STANDARD" AND NOT name IN_LIST standard_headers)
          list(APPEND local_faults "${file}: <${name}> (${what})")
        endif()
      endif()
    endforeach()
  endforeach()
  set(faults ${faults} ${local_faults} PARENT_SCOPE)
endfunction()

check_includes("the seam includes the seam and standard headers only" STANDARD
  GLOBS src/app/platform/*.h src/app/platform/*.cpp
  QUOTED src=app/platform/)
check_includes("the service includes its own files and standard headers only" STANDARD
  GLOBS src/*.h src/*.cpp
  QUOTED src)
check_includes("the handset includes its own files and, of the service, the seam only" ANY
  GLOBS handset/*.h handset/*.cpp
  QUOTED handset src=app/platform/)
check_includes("a quoted include names its file from its component's root" ANY
  GLOBS tools/*.h tools/*.cpp tests/*.h tests/*.cpp
  QUOTED ANY)

# Inside the handset, the whole Handset is reached by the handset core and its
# adapters (the root's Handset*.cpp), the seam's wrappers (*Api.cpp), the fault
# helpers, PlatformCall and the saved state; a manager asks its host interface.
file(GLOB_RECURSE handset_files RELATIVE ${TOP} ${TOP}/handset/*.h ${TOP}/handset/*.cpp)
foreach(file IN LISTS handset_files)
  if(file MATCHES "^handset/[^/]+$" OR file MATCHES "Api\\.cpp$" OR file MATCHES "^handset/faults/"
     OR file STREQUAL "handset/kernel/PlatformCall.h" OR file MATCHES "^handset/state/HandsetState\\.")
    continue()
  endif()
  file(STRINGS ${TOP}/${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"Handset\\.h\"")
  if(lines)
    list(APPEND faults "${file}: \"Handset.h\" (a manager reaches the handset through its host)")
  endif()
endforeach()

if(faults)
  list(REMOVE_DUPLICATES faults)
  string(REPLACE ";" "\n  " shown "${faults}")
  message(FATAL_ERROR "includes that break the one-way rule:\n  ${shown}")
endif()
