# Installs the program the way an upgrade of a live site must: copied beside the one in
# place, under a temporary name in the same directory, then renamed over it, so that a
# request that starts meanwhile runs the old program or the new one, never a file half
# written (a copy over the running file would also fail with "Text file busy").
# Run by cmake --install and cpack, with AREASEARCH_PROGRAM (the built program) and
# AREASEARCH_DIR (the directory, relative to the prefix or absolute) set before it.
if(IS_ABSOLUTE "${AREASEARCH_DIR}")
  set(dir "$ENV{DESTDIR}${AREASEARCH_DIR}")
else()
  set(dir "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/${AREASEARCH_DIR}")
endif()
get_filename_component(name "${AREASEARCH_PROGRAM}" NAME)
set(final "${dir}/${name}")
set(beside "${dir}/.${name}.new")
message(STATUS "Installing: ${final} (beside, then renamed)")
file(MAKE_DIRECTORY "${dir}")
file(REMOVE "${beside}")
file(COPY_FILE "${AREASEARCH_PROGRAM}" "${beside}")
file(CHMOD "${beside}" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
     GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
if(CMAKE_INSTALL_DO_STRIP AND AREASEARCH_STRIP)
  execute_process(COMMAND "${AREASEARCH_STRIP}" "${beside}" RESULT_VARIABLE stripped)
  if(NOT stripped EQUAL 0)
    file(REMOVE "${beside}")
    message(FATAL_ERROR "${AREASEARCH_STRIP} ${beside} failed")
  endif()
endif()
file(RENAME "${beside}" "${final}")
list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${final}")
