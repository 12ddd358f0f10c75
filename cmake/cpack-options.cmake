# Read by cpack for each package it makes. Without dpkg-shlibdeps, cpack would
# make a Debian package that declares no dependencies at all; refuse instead.
# The prefix is the Debian package's alone: the source tarball holds the tree
# as it stands.
if(CPACK_GENERATOR STREQUAL "DEB")
  find_program(DPKG_SHLIBDEPS dpkg-shlibdeps)
  if(NOT DPKG_SHLIBDEPS)
    message(FATAL_ERROR "dpkg-shlibdeps (from dpkg-dev) not found: it declares the package's dependencies")
  endif()
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
endif()
