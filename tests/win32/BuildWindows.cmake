# Builds the Windows build of the tree TOP in DIR with every warning an error,
# and fails unless DIR/Quorvale.exe is a PE32+ (64-bit) executable.
if(NOT EXISTS ${DIR}/CMakeCache.txt)
  execute_process(COMMAND ${CMAKE_COMMAND} -S ${TOP}/win32 -B ${DIR}
                          -DCMAKE_TOOLCHAIN_FILE=${TOP}/cmake/mingw-w64-x86_64.cmake -DQV_WIN32_WERROR=ON
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT rc EQUAL 0)
    file(REMOVE ${DIR}/CMakeCache.txt)
    message(FATAL_ERROR "configuring the Windows build failed:\n${out}")
  endif()
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build ${DIR} -j4 RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the Windows build failed:\n${out}")
endif()

# The PE header: at offset 0x3C the header's place, there "PE\0\0", and 24
# bytes on the optional header's magic, 0x20b for PE32+.
set(exe ${DIR}/Quorvale.exe)
file(READ ${exe} at LIMIT 4 OFFSET 60 HEX)
string(SUBSTRING ${at} 0 2 b0)
string(SUBSTRING ${at} 2 2 b1)
math(EXPR header "0x${b1}${b0}")
file(READ ${exe} signature LIMIT 4 OFFSET ${header} HEX)
math(EXPR magicAt "${header} + 24")
file(READ ${exe} magic LIMIT 2 OFFSET ${magicAt} HEX)
if(NOT signature STREQUAL "50450000" OR NOT magic STREQUAL "0b02")
  message(FATAL_ERROR "${exe} is not a PE32+ executable (signature ${signature}, magic ${magic})")
endif()
