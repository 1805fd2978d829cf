# The version this build is named for, in TOVRIK_RELEASE_VERSION.
# project(VERSION) is the version of the latest release or the next one;
# the build takes it plainly only when CHANGELOG.md's first entry is that
# version, dated: the tree is the release. Between releases (an entry such
# as "Unreleased" on top) a build is named <version>+git.<commit>, so no two
# different programs share a release's name; Debian orders it after the
# plain version.
file(STRINGS ${PROJECT_SOURCE_DIR}/CHANGELOG.md tovrik_changelog_entries REGEX "^## ")
list(GET tovrik_changelog_entries 0 tovrik_changelog_top)
string(REPLACE "." "[.]" tovrik_version_pattern "${PROJECT_VERSION}")
if(tovrik_changelog_top MATCHES "^## ${tovrik_version_pattern} [(][0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9][)]$")
  set(TOVRIK_RELEASE_VERSION ${PROJECT_VERSION})
else()
  # The commit from git, or, in a source tarball made by git archive, from
  # the line git wrote into cmake/commit.txt (.gitattributes: export-subst).
  find_package(Git QUIET)
  set(tovrik_commit "")
  if(GIT_FOUND)
    execute_process(COMMAND ${GIT_EXECUTABLE} -C ${PROJECT_SOURCE_DIR} rev-parse --short=12 HEAD
                    OUTPUT_VARIABLE tovrik_commit OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  endif()
  if(NOT tovrik_commit)
    file(READ ${PROJECT_SOURCE_DIR}/cmake/commit.txt tovrik_commit)
    string(STRIP "${tovrik_commit}" tovrik_commit)
    string(SUBSTRING "${tovrik_commit}" 0 12 tovrik_commit)
  endif()
  if(NOT tovrik_commit MATCHES "^[0-9a-f]+$")
    set(tovrik_commit unknown)
  endif()
  set(TOVRIK_RELEASE_VERSION ${PROJECT_VERSION}+git.${tovrik_commit})
  # A new commit names the build anew.
  if(GIT_FOUND)
    execute_process(COMMAND ${GIT_EXECUTABLE} -C ${PROJECT_SOURCE_DIR} rev-parse --absolute-git-dir
                    OUTPUT_VARIABLE tovrik_git_dir OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    if(EXISTS "${tovrik_git_dir}/logs/HEAD")
      set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${tovrik_git_dir}/logs/HEAD)
    endif()
  endif()
endif()
set(TOVRIK_RELEASE_VERSION ${TOVRIK_RELEASE_VERSION} CACHE INTERNAL "The version this build is named for")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/CHANGELOG.md)
