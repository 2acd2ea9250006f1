# The Windows build's install rules and its package: korvelin-1.0-windows-x86_64.zip, made by
# the `package` target, holds one folder with korvelin.exe, korvelin-live.exe,
# korvelin-speak.exe, README.txt and LICENSE.txt. The texts get CR LF line ends, so that every
# Windows editor shows them as written.
foreach(text IN ITEMS README.md LICENSE)
  get_filename_component(stem ${text} NAME_WE)
  file(READ ${PROJECT_SOURCE_DIR}/${text} content)
  string(REPLACE "\r\n" "\n" content "${content}")
  string(REPLACE "\n" "\r\n" content "${content}")
  file(WRITE ${PROJECT_BINARY_DIR}/package-texts/${stem}.txt "${content}")
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${text})
endforeach()

install(TARGETS korvelin korvelin-live korvelin-speak RUNTIME DESTINATION .)
install(FILES ${PROJECT_BINARY_DIR}/package-texts/README.txt
              ${PROJECT_BINARY_DIR}/package-texts/LICENSE.txt
        DESTINATION .)

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME korvelin)
set(CPACK_PACKAGE_FILE_NAME korvelin-${PROJECT_VERSION}-windows-x86_64)
set(CPACK_STRIP_FILES ON)
include(CPack)
