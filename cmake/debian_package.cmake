# cpack -G DEB: a Debian package that puts the program in /usr/lib/cgi-bin, the tools in
# /usr/bin, and the manual pages, the guides, the copyright and the changelog where Debian
# keeps them. Packaged from a build with AREASEARCH_STATIC_LINK=OFF (scripts/package.sh),
# it passes lintian without errors or warnings.
set(AREASEARCH_MAINTAINER
    "areasearch maintainers <maintainers@users.noreply.c-seed-9ba15072.example>"
    CACHE STRING "Maintainer of the Debian package")

set(doc_dir share/doc/areasearch)
install(FILES README.md docs/deployment.md docs/sample-area.md docs/site-search.md
        ${PROJECT_SOURCE_DIR}/packaging/debian/copyright
        DESTINATION ${doc_dir})
# The pictures site-search.md shows, and the sample site the guides start from.
install(DIRECTORY docs/images/ DESTINATION ${doc_dir}/images FILES_MATCHING PATTERN "site-search-*")
install(DIRECTORY examples/ DESTINATION ${doc_dir}/examples)
set(changelog ${PROJECT_BINARY_DIR}/changelog.Debian.gz)
add_custom_command(OUTPUT ${changelog}
  COMMAND gzip -9n -c ${PROJECT_SOURCE_DIR}/packaging/debian/changelog > ${changelog}
  DEPENDS ${PROJECT_SOURCE_DIR}/packaging/debian/changelog
  VERBATIM)
add_custom_target(debian_changelog ALL DEPENDS ${changelog})
install(FILES ${changelog} DESTINATION ${doc_dir})
# The package is not uploaded to Debian, so its first changelog entry closes no
# request-for-packaging bug; the override file says so to lintian.
install(FILES ${PROJECT_SOURCE_DIR}/packaging/debian/lintian-overrides
        DESTINATION share/lintian/overrides RENAME areasearch)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_CONTACT "${AREASEARCH_MAINTAINER}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# The Debian revision of this upstream version; packaging/debian/changelog names it too.
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_SECTION web)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
# CPack puts the summary (CPACK_PACKAGE_DESCRIPTION_SUMMARY) in front as the synopsis.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "areasearch searches the file descriptions on the listing pages of a web
site's file areas. A search form posts the text to look for; the web server
runs areasearch once per request, and it answers with a results table of the
matching files, a page that says the target was not found, or a search-error
page.
.
The package holds the CGI program in /usr/lib/cgi-bin, where the Debian set-ups
of Apache, lighttpd and nginx with fcgiwrap look for CGI programs, and four
tools for site operators: areasearch-listing writes the listing page of a
folder of files from its FILES.BBS or DESCRIPT.ION, areasearch-form writes
the search form, areasearch-check shows what a search sees in a listing
page and warns of its pitfalls, and areasearch-index writes the index that
site search reads in place of the listings that have not changed. The
deployment guides are in /usr/share/doc/areasearch.")
