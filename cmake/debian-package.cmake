# Run by cpack once it has installed everything into its staging tree, before
# it makes the Debian package: the tree is finished as Debian's own packaging
# tools would finish it, so that lintian finds nothing to fault.
if(NOT CPACK_GENERATOR STREQUAL "DEB")
  return()
endif()
set(usr ${CPACK_TEMPORARY_INSTALL_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX})
set(doc ${usr}/share/doc/${CPACK_PACKAGE_NAME})

# Compressed as Debian wants: at the highest level, without a timestamp.
function(compress file)
  execute_process(COMMAND gzip -9nf ${file} RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "gzip could not compress ${file}")
  endif()
endfunction()

# Stripped as dh_strip does: symbols and debug information, and the sections
# that only name the compiler.
# A shared object, the live view's module, keeps the symbols that it is
# loaded by.
function(strip file)
  execute_process(COMMAND ${CPACK_GRAPH_STRIP} ${ARGN} --remove-section=.comment
                          --remove-section=.note ${file} RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${CPACK_GRAPH_STRIP} could not strip ${file}")
  endif()
endfunction()
file(GLOB programs ${usr}/bin/*)
foreach(program IN LISTS programs)
  strip(${program})
endforeach()
file(GLOB_RECURSE modules ${usr}/lib/*.so)
foreach(module IN LISTS modules)
  strip(${module} --strip-unneeded)
endforeach()

file(GLOB pages ${usr}/share/man/man1/*.1)
foreach(page IN LISTS pages)
  compress(${page})
endforeach()

file(COPY ${CPACK_GRAPH_DEBIAN_DIR}/changelog DESTINATION ${doc})
compress(${doc}/changelog)

file(MAKE_DIRECTORY ${usr}/share/lintian/overrides)
file(COPY_FILE ${CPACK_GRAPH_OVERRIDES} ${usr}/share/lintian/overrides/${CPACK_PACKAGE_NAME})
