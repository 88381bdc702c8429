# The contact line at the end of 标签1 and the QR picture below it. The defaults are placeholders (words that say
# the publisher filled in no account, and a picture that says there is no code to scan): whoever hands the
# tool out sets their own, e.g.
#   cmake --preset windows -DVESK_CONTACT_ACCOUNT=my-id -DVESK_CONTACT_PICTURE=/path/to/qr.png
# Both are checked here, when the build is configured, so that a wrong one never reaches a program.
#
# Run as a script (cmake -DVESK_CONTACT_ACCOUNT=... -DVESK_CONTACT_PICTURE=... -P ContactOptions.cmake) it only
# checks the two values and fails the same way.

set(VESK_PICTURE_WIDTH 139)
set(VESK_PICTURE_HEIGHT 129)

# The account ends 标签1's text, which the program shows in code page 936: one line of characters that code page
# has. The compiler checks the code page itself; here only what it would take for something else.
function(vesk_check_contact_account account)
  if(account STREQUAL "")
    message(FATAL_ERROR "VESK_CONTACT_ACCOUNT is empty: give the account players should write to, "
                        "e.g. -DVESK_CONTACT_ACCOUNT=my-id")
  endif()
  if(account MATCHES "[\r\n\t]")
    message(FATAL_ERROR "VESK_CONTACT_ACCOUNT \"${account}\" holds a line break or a tab: "
                        "it ends a line of the main window's text and must be one line")
  endif()
endfunction()

# The picture box shows the image at its natural size over 152 x 136 pixels; the window's layout is made for a
# 139 x 129 picture. Any PNG colour type and depth will do: the program reads every one as 8-bit RGBA.
function(vesk_check_contact_picture path)
  set(wanted "a ${VESK_PICTURE_WIDTH} x ${VESK_PICTURE_HEIGHT} PNG image")
  if(NOT EXISTS "${path}" OR IS_DIRECTORY "${path}")
    message(FATAL_ERROR "VESK_CONTACT_PICTURE: no file ${path}: give ${wanted}")
  endif()
  # The signature, then the IHDR chunk that a PNG must start with: its length (13), its type, width, height.
  file(READ "${path}" head LIMIT 24 HEX)
  string(LENGTH "${head}" read)
  string(SUBSTRING "${head}" 0 16 signature)
  if(read LESS 48 OR NOT signature STREQUAL "89504e470d0a1a0a")
    message(FATAL_ERROR "VESK_CONTACT_PICTURE: ${path} is not a PNG file: give ${wanted}")
  endif()
  string(SUBSTRING "${head}" 16 16 chunk)
  if(NOT chunk STREQUAL "0000000d49484452")
    message(FATAL_ERROR "VESK_CONTACT_PICTURE: ${path} is a damaged PNG file (it does not start with its "
                        "image header): give ${wanted}")
  endif()
  string(SUBSTRING "${head}" 32 8 width_hex)
  string(SUBSTRING "${head}" 40 8 height_hex)
  math(EXPR width "0x${width_hex}")
  math(EXPR height "0x${height_hex}")
  if(NOT width EQUAL VESK_PICTURE_WIDTH OR NOT height EQUAL VESK_PICTURE_HEIGHT)
    message(FATAL_ERROR "VESK_CONTACT_PICTURE: ${path} is ${width} x ${height} pixels; the main window needs "
                        "${VESK_PICTURE_WIDTH} x ${VESK_PICTURE_HEIGHT}: scale or crop it to that size")
  endif()
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  vesk_check_contact_account("${VESK_CONTACT_ACCOUNT}")
  vesk_check_contact_picture("${VESK_CONTACT_PICTURE}")
  return()
endif()

# The placeholder cannot be anyone's account name (full-width brackets, Chinese words), so nobody can register
# it and receive the players who write to it. A build tree configured before still holds the old placeholder,
# which looked like a real account name: it takes the new one.
set(VESK_CONTACT_PLACEHOLDER "（发布者未填写）")
if(VESK_CONTACT_ACCOUNT STREQUAL "example-id-0000")
  set(VESK_CONTACT_ACCOUNT "${VESK_CONTACT_PLACEHOLDER}" CACHE STRING "" FORCE)
endif()
set(VESK_CONTACT_ACCOUNT "${VESK_CONTACT_PLACEHOLDER}" CACHE STRING
    "The messaging account at the end of the main window's text (a placeholder by default)")
set(VESK_CONTACT_PICTURE "${CMAKE_SOURCE_DIR}/app/resources/picture.png" CACHE FILEPATH
    "The 139 x 129 PNG picture (a QR code) of the main window (a placeholder by default)")
vesk_check_contact_account("${VESK_CONTACT_ACCOUNT}")
get_filename_component(VESK_CONTACT_PICTURE_PATH "${VESK_CONTACT_PICTURE}" ABSOLUTE)
vesk_check_contact_picture("${VESK_CONTACT_PICTURE_PATH}")

# The account goes into a C string: quotes and backslashes escaped. The copy of the picture makes CMake check it
# again whenever the file changes.
string(REPLACE "\\" "\\\\" VESK_CONTACT_ACCOUNT_LITERAL "${VESK_CONTACT_ACCOUNT}")
string(REPLACE "\"" "\\\"" VESK_CONTACT_ACCOUNT_LITERAL "${VESK_CONTACT_ACCOUNT_LITERAL}")
configure_file("${VESK_CONTACT_PICTURE_PATH}" "${CMAKE_BINARY_DIR}/generated/contact-picture.png" COPYONLY)
configure_file("${CMAKE_SOURCE_DIR}/app/resources/contact.h.in" "${CMAKE_BINARY_DIR}/generated/contact.h" @ONLY)
