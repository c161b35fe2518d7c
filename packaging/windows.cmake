# The Windows release: `cpack -G ZIP` in the Windows build makes
# baspack-VERSION-win64.zip with both programs, README.txt, LICENSE.txt and
# CHANGELOG.txt, the text files with CR LF line ends. Included from the
# top-level CMakeLists.txt instead of the Linux install rules.

set(windows_docs ${PROJECT_BINARY_DIR}/packaging)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/README.md
             ${PROJECT_SOURCE_DIR}/LICENSE ${PROJECT_SOURCE_DIR}/CHANGELOG.md)

# README.txt is made of README.md's sections for someone who runs the
# programs: the introduction, what the programs do, the section on Windows,
# the listing format and the licence, so that nothing is written down twice.
file(READ ${PROJECT_SOURCE_DIR}/README.md readme)
string(FIND "${readme}" "\n## " first_heading)
string(SUBSTRING "${readme}" 0 ${first_heading} readme_text)
foreach(heading "What the programs do" "On Windows" "The listing format" "Licence")
  string(FIND "${readme}" "\n## ${heading}\n" section_start)
  if(section_start EQUAL -1)
    message(FATAL_ERROR "README.md has no section \"## ${heading}\"")
  endif()
  math(EXPR section_start "${section_start} + 1")
  string(SUBSTRING "${readme}" ${section_start} -1 section)
  string(FIND "${section}" "\n## " section_end)
  string(SUBSTRING "${section}" 0 ${section_end} section)
  string(APPEND readme_text "\n${section}")
endforeach()
string(STRIP "${readme_text}" readme_text)
# The documents it names are the .txt files beside it.
string(REPLACE "`LICENSE`" "`LICENSE.txt`" readme_text "${readme_text}")
string(REPLACE "`CHANGELOG.md`" "`CHANGELOG.txt`" readme_text "${readme_text}")
string(REPLACE "\n" "\r\n" readme_text "${readme_text}\n")
file(WRITE ${windows_docs}/README.txt "${readme_text}")

foreach(document LICENSE CHANGELOG.md)
  file(READ ${PROJECT_SOURCE_DIR}/${document} text)
  string(REPLACE "\n" "\r\n" text "${text}")
  string(REGEX REPLACE "\\.md$" "" name ${document})
  file(WRITE ${windows_docs}/${name}.txt "${text}")
endforeach()

install(TARGETS baspack baslist RUNTIME DESTINATION .)
install(FILES ${windows_docs}/README.txt ${windows_docs}/LICENSE.txt ${windows_docs}/CHANGELOG.txt
        DESTINATION .)

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_FILE_NAME ${CPACK_PACKAGE_NAME}-${PROJECT_VERSION}-win64)
