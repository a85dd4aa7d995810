cmake_minimum_required(VERSION 3.22)
# Writes the resource script fragment for the program icon: icon group 1 with six images stored
# as PNG (32 bits per pixel), 256, 64, 48, 32, 24 and 16 pixels square, in this order.
# Run as a script: cmake -DICON_DIR=<folder with emblem-N.png> -DOUT=lexora_icons.rc -P icon-group.cmake
#
# A resource compiler's ICON statement wants an .ico file; here the images go in as they are, as
# icon resources (type 3) numbered 1 to 6, and the group (type 14) is written out as its
# directory: a header (reserved 0, type 1, count) and one 14-byte entry per image (width and
# height as bytes, 0 meaning 256; colour count; reserved; planes; bits per pixel; byte size;
# image number). Each image is checked first: a PNG of the right square size, 8 bits per channel
# RGBA.

set(sizes 256 64 48 32 24 16)

if(NOT ICON_DIR OR NOT OUT)
  message(FATAL_ERROR "usage: cmake -DICON_DIR=<folder> -DOUT=<file.rc> -P icon-group.cmake")
endif()

function(hex_to_int var hex)
  math(EXPR value "0x${hex}")
  set(${var} ${value} PARENT_SCOPE)
endfunction()

set(images "")
set(entries "")
list(LENGTH sizes count)
set(id 0)
foreach(size IN LISTS sizes)
  math(EXPR id "${id} + 1")
  set(png "${ICON_DIR}/emblem-${size}.png")
  if(NOT EXISTS "${png}")
    message(FATAL_ERROR "icon image missing: ${png}")
  endif()
  file(READ "${png}" head HEX LIMIT 26)
  string(SUBSTRING "${head}" 0 32 signature)
  if(NOT signature STREQUAL "89504e470d0a1a0a0000000d49484452")
    message(FATAL_ERROR "${png} is not a PNG file")
  endif()
  string(SUBSTRING "${head}" 32 8 width_hex)
  string(SUBSTRING "${head}" 40 8 height_hex)
  string(SUBSTRING "${head}" 48 2 depth_hex)
  string(SUBSTRING "${head}" 50 2 colour_hex)
  hex_to_int(width ${width_hex})
  hex_to_int(height ${height_hex})
  if(NOT width EQUAL size OR NOT height EQUAL size)
    message(FATAL_ERROR "${png} is ${width} by ${height} pixels, not ${size} by ${size}")
  endif()
  if(NOT depth_hex STREQUAL "08" OR NOT colour_hex STREQUAL "06")
    message(FATAL_ERROR "${png} is not 8-bit RGBA (32 bits per pixel)")
  endif()
  file(SIZE "${png}" bytes)

  # Width in the low byte, height in the high byte; 256 is written as 0.
  math(EXPR side "${size} % 256")
  math(EXPR size_word "${side} + ${side} * 256")
  string(APPEND images "${id} 3 \"${png}\"\n")
  string(APPEND entries "  ${size_word}, 0, 1, 32, ${bytes}L, ${id},\n")
endforeach()

# The last entry carries no trailing comma.
string(REGEX REPLACE ",\n$" "\n" entries "${entries}")
set(text "// Written by the build from the icon images; do not edit.\n")
string(APPEND text "${images}\n1 14\nBEGIN\n  0, 1, ${count},\n${entries}END\n")

set(old "")
if(EXISTS "${OUT}")
  file(READ "${OUT}" old)
endif()
if(NOT old STREQUAL text)
  file(WRITE "${OUT}" "${text}")
endif()
