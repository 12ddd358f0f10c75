# What a Debian package holds beyond the install: the licence in Debian's
# machine-readable form (every install has it), the changelog, and the
# overrides of what lintian takes for faults. The generated files go under
# debian/ in the build tree, where cmake/debian-package.cmake, run by cpack
# once it has installed everything into its staging tree, finds them.

# LICENSE's holder and terms, the terms indented and their blank lines marked
# with a dot as the format wants.
file(READ ${PROJECT_SOURCE_DIR}/LICENSE licence)
string(REGEX MATCH "Copyright \\(c\\) ([^\n]*)" holderLine "${licence}")
set(licenceHolder ${CMAKE_MATCH_1})
string(REGEX REPLACE "^[^\n]*\n\n[^\n]*\n\n(.*[^\n])\n*$" "\\1" licenceTerms "${licence}")
string(REPLACE "\n\n" "\n.\n" licenceTerms "${licenceTerms}")
string(REPLACE "\n" "\n " licenceTerms " ${licenceTerms}")
configure_file(${PROJECT_SOURCE_DIR}/packaging/debian/copyright.in debian/copyright @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/debian/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR}
        COMPONENT Runtime)

# The changelog's newest entry is of project()'s version.
configure_file(${PROJECT_SOURCE_DIR}/packaging/debian/changelog.in debian/changelog @ONLY)
set(CPACK_GRAPH_DEBIAN_DIR ${PROJECT_BINARY_DIR}/debian)
set(CPACK_GRAPH_OVERRIDES ${PROJECT_SOURCE_DIR}/packaging/debian/lintian-overrides)
set(CPACK_GRAPH_STRIP ${CMAKE_STRIP})
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/debian-package.cmake)
