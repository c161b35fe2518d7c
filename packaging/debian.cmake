# The Debian package: the documents Debian wants in every package and the
# fields of its control file. Included from the top-level CMakeLists.txt after
# the install rules; uses add_gzipped_file and BASPACK_MAINTAINER from there.

set(debian_dir ${PROJECT_BINARY_DIR}/packaging)
set(doc_dir ${CMAKE_INSTALL_DATAROOTDIR}/doc/${CPACK_PACKAGE_NAME})
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
             ${PROJECT_SOURCE_DIR}/LICENSE ${PROJECT_SOURCE_DIR}/CHANGELOG.md)

# The copyright file in Debian's machine-readable form, made from LICENSE so
# that the licence is written down once: its copyright line gives the holders,
# its text from "Permission" on the License paragraph (each line indented, an
# empty line written as " .").
file(READ ${PROJECT_SOURCE_DIR}/LICENSE licence)
if(NOT licence MATCHES "Copyright \\(c\\) ([^\n]+)")
  message(FATAL_ERROR "LICENSE has no \"Copyright (c)\" line")
endif()
set(COPYRIGHT_HOLDERS ${CMAKE_MATCH_1})
string(FIND "${licence}" "Permission is hereby granted" licence_start)
string(SUBSTRING "${licence}" ${licence_start} -1 licence_text)
string(STRIP "${licence_text}" licence_text)
string(REPLACE "\n\n" "\n.\n" licence_text "${licence_text}")
string(REPLACE "\n" "\n " licence_text "${licence_text}")
set(DEBIAN_LICENCE_TEXT " ${licence_text}")
configure_file(${CMAKE_CURRENT_LIST_DIR}/copyright.in ${debian_dir}/copyright @ONLY)

# The Debian changelog has one entry, for this release, dated as the newest
# release heading of CHANGELOG.md ("## 1.1.0 (2026-12-22)"; an "## Unreleased"
# section above it is not yet a release). Debian dates carry the day of the
# week, worked out here with Sakamoto's method.
file(STRINGS ${PROJECT_SOURCE_DIR}/CHANGELOG.md release_heading REGEX "^## [0-9]" LIMIT_COUNT 1)
if(NOT release_heading MATCHES "^## [^ ]+ \\(([0-9][0-9][0-9][0-9])-0*([0-9]+)-0*([0-9]+)\\)$")
  message(FATAL_ERROR "CHANGELOG.md: the newest heading \"${release_heading}\" "
                      "is not of the form \"## VERSION (YYYY-MM-DD)\"")
endif()
set(year ${CMAKE_MATCH_1})
set(month ${CMAKE_MATCH_2})
set(day ${CMAKE_MATCH_3})
set(month_offsets 0 3 2 5 0 3 5 1 4 6 2 4)
set(weekday_names Sun Mon Tue Wed Thu Fri Sat)
set(month_names Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
math(EXPR month_index "${month} - 1")
list(GET month_offsets ${month_index} month_offset)
list(GET month_names ${month_index} month_name)
set(weekday_year ${year})
if(month LESS 3)
  math(EXPR weekday_year "${year} - 1")
endif()
math(EXPR weekday_index "(${weekday_year} + ${weekday_year} / 4 - ${weekday_year} / 100 \
+ ${weekday_year} / 400 + ${month_offset} + ${day}) % 7")
list(GET weekday_names ${weekday_index} weekday_name)
if(day LESS 10)
  set(day 0${day})
endif()
set(RELEASE_DATE_RFC2822 "${weekday_name}, ${day} ${month_name} ${year} 00:00:00 +0000")

# Debian revision 1 of the release: the package's own changelog goes in
# changelog.Debian.gz, the release's (CHANGELOG.md) in changelog.gz.
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(DEBIAN_VERSION ${PROJECT_VERSION}-${CPACK_DEBIAN_PACKAGE_RELEASE})
configure_file(${CMAKE_CURRENT_LIST_DIR}/changelog.Debian.in ${debian_dir}/changelog.Debian @ONLY)

add_gzipped_file(${debian_dir}/changelog.Debian ${debian_dir}/changelog.Debian.gz)
add_gzipped_file(${PROJECT_SOURCE_DIR}/CHANGELOG.md ${debian_dir}/changelog.gz)
add_custom_target(debian_documents ALL DEPENDS ${debian_dir}/changelog.Debian.gz
                                               ${debian_dir}/changelog.gz)
# The licence and the changes go wherever the programs go; the package's own
# changelog and the lintian overrides (tags kept, each with its reason) only
# into the package.
install(FILES ${debian_dir}/copyright ${debian_dir}/changelog.gz DESTINATION ${doc_dir})
install(FILES ${debian_dir}/changelog.Debian.gz
        DESTINATION ${doc_dir}
        COMPONENT debian EXCLUDE_FROM_ALL)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/lintian-overrides
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/lintian/overrides
        RENAME ${CPACK_PACKAGE_NAME}
        COMPONENT debian EXCLUDE_FROM_ALL)
# One package of everything installed by default, plus the debian component.
set(CPACK_INSTALL_CMAKE_PROJECTS "${PROJECT_BINARY_DIR};${PROJECT_NAME};ALL;/"
                                 "${PROJECT_BINARY_DIR};${PROJECT_NAME};debian;/")

set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Below the summary; CPack indents the lines as Debian wants them.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "baspack packs a BASIC V2 listing typed on a PC, with keywords in lower case
or in the usual abbreviations such as pO for poke, into the tokenized program
file that a Commodore 64 loads and runs. Lines whose numbers are missing, out
of range or not rising are reported and left out.
baslist lists such a program file back as plain text, keywords spelled out.

Both are meant for converting old magazine listings and program archives;
they ask before replacing a file and never write over their own input.")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_LIST_DIR}/cpack_checks.cmake)
