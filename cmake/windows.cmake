# The Windows program: Lexora.exe, a GUI-subsystem executable (no console) linked fully static,
# so that it is one file without DLLs beside it, with the icon group and the version record of
# assets/lexora.rc compiled in. Included by CMakeLists.txt when building for Windows.

# The icon images, in the order of the icon group.
set(LEXORA_ICON_DIR ${CMAKE_SOURCE_DIR}/assets/icons)
set(LEXORA_ICON_IMAGES "")
foreach(size 256 64 48 32 24 16)
  list(APPEND LEXORA_ICON_IMAGES ${LEXORA_ICON_DIR}/emblem-${size}.png)
endforeach()

set(LEXORA_RC_INCLUDE ${CMAKE_BINARY_DIR}/generated/rc)
set(LEXORA_ICONS_RC ${LEXORA_RC_INCLUDE}/lexora_icons.rc)
add_custom_command(
  OUTPUT ${LEXORA_ICONS_RC}
  COMMAND ${CMAKE_COMMAND} -DICON_DIR=${LEXORA_ICON_DIR} -DOUT=${LEXORA_ICONS_RC}
          -P ${CMAKE_SOURCE_DIR}/cmake/icon-group.cmake
  DEPENDS ${LEXORA_ICON_IMAGES} ${CMAKE_SOURCE_DIR}/cmake/icon-group.cmake
  COMMENT "Listing the icon images"
  VERBATIM)

set(LEXORA_RC ${CMAKE_SOURCE_DIR}/assets/lexora.rc)
set_source_files_properties(${LEXORA_RC} PROPERTIES OBJECT_DEPENDS
                                                    "${LEXORA_ICONS_RC};${LEXORA_ICON_IMAGES}")

add_executable(Lexora WIN32 ${CMAKE_SOURCE_DIR}/host/main.cpp ${LEXORA_RC})
set_target_properties(Lexora PROPERTIES OUTPUT_NAME Lexora SUFFIX .exe)
target_include_directories(Lexora PRIVATE ${LEXORA_RC_INCLUDE})
target_link_libraries(Lexora PRIVATE lexora_core)
target_link_options(Lexora PRIVATE -mwindows -static -static-libgcc -static-libstdc++)
