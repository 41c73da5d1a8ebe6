cmake_minimum_required(VERSION 3.25)
# Installs the build into a temporary prefix and checks what a desktop needs: the
# executable, the content, the launcher, the icon in the hicolor theme and valid AppStream
# metadata; then moves the prefix and runs the installed game from elsewhere, which must
# find its content beside itself.
set(id com.hellwave.Hellwave)
file(REMOVE_RECURSE ${WORK})
set(prefix ${WORK}/first-prefix)
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD} --prefix ${prefix}
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cmake --install failed (${rc}):\n${out}${err}")
endif()

set(expected
  bin/hellwave
  share/hellwave/content/scenes/Main.json
  share/hellwave/content/templates/PlayerRig.json
  share/applications/${id}.desktop
  share/metainfo/${id}.metainfo.xml
  share/icons/hicolor/48x48/apps/${id}.png
  share/icons/hicolor/64x64/apps/${id}.png
  share/icons/hicolor/128x128/apps/${id}.png
  share/icons/hicolor/256x256/apps/${id}.png)
foreach(f ${expected})
  if(NOT EXISTS ${prefix}/${f})
    message(FATAL_ERROR "the install lacks ${f}")
  endif()
endforeach()

file(STRINGS ${prefix}/share/applications/${id}.desktop desktop)
foreach(line "Exec=hellwave" "Icon=${id}" "Type=Application")
  if(NOT "${line}" IN_LIST desktop)
    message(FATAL_ERROR "${id}.desktop lacks \"${line}\"")
  endif()
endforeach()
if(DESKTOP_FILE_VALIDATE)
  execute_process(COMMAND ${DESKTOP_FILE_VALIDATE} ${prefix}/share/applications/${id}.desktop
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0 OR NOT "${out}${err}" STREQUAL "")
    message(FATAL_ERROR "desktop-file-validate:\n${out}${err}")
  endif()
endif()

if(NOT APPSTREAMCLI)
  message(FATAL_ERROR "appstreamcli is not installed (Debian package appstream)")
endif()
execute_process(COMMAND ${APPSTREAMCLI} validate --no-net --explain ${prefix}/share/metainfo/${id}.metainfo.xml
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "appstreamcli validate:\n${out}${err}")
endif()
file(READ ${prefix}/share/metainfo/${id}.metainfo.xml metainfo)
if(NOT metainfo MATCHES "<release version=\"${VERSION}\"")
  message(FATAL_ERROR "the AppStream metadata has no release ${VERSION}")
endif()

# Relocatable: the prefix moved, and the game started from another folder.
set(moved ${WORK}/moved-prefix)
file(RENAME ${prefix} ${moved})
execute_process(COMMAND ${moved}/bin/hellwave --version
  WORKING_DIRECTORY ${WORK} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0 OR NOT out STREQUAL "hellwave ${VERSION}\n")
  message(FATAL_ERROR "hellwave --version printed \"${out}${err}\" (exit ${rc})")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=0 ${moved}/bin/hellwave --check-content
  WORKING_DIRECTORY ${WORK} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0 OR NOT out MATCHES "content OK: .* in ${moved}/")
  message(FATAL_ERROR "the moved install did not find its own content (exit ${rc}):\n${out}${err}")
endif()
message("installed, validated and relocated: ${out}")
