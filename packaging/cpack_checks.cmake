# Read by cpack before it makes a package. The Debian package's Depends field
# comes from dpkg-shlibdeps; without it CPack would quietly make a package
# that depends on nothing, so stop with a message instead.
if(CPACK_GENERATOR STREQUAL "DEB")
  cmake_policy(SET CMP0109 NEW)  # only an executable file counts
  find_program(BASPACK_DPKG_SHLIBDEPS dpkg-shlibdeps)
  if(NOT BASPACK_DPKG_SHLIBDEPS)
    message(FATAL_ERROR "The Debian package needs dpkg-shlibdeps to list its dependencies: "
                        "install dpkg-dev (apt-get install dpkg-dev).")
  endif()
endif()
