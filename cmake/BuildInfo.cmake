# Writes the source file that tells the binary its version and the commit it was built from.
# Run at every build (cmake -P), so a new commit shows without configuring again; the file is
# only rewritten when its text changes, so an unchanged tree relinks nothing.
#   -DSOURCE_DIR= -DOUTPUT= -DVERSION= -DRELEASE_DATE= -DAPP_ID= [-DCOMMIT=]
if(NOT COMMIT)
  execute_process(COMMAND git -C "${SOURCE_DIR}" rev-parse --short=12 HEAD
    OUTPUT_VARIABLE COMMIT OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0 OR NOT COMMIT)
    # A source tarball has no history: say so rather than guess.
    set(COMMIT "unknown")
  else()
    execute_process(COMMAND git -C "${SOURCE_DIR}" status --porcelain --untracked-files=no
      OUTPUT_VARIABLE changes ERROR_QUIET)
    if(changes)
      set(COMMIT "${COMMIT}-modified")
    endif()
  endif()
endif()
set(text "// Written by cmake/BuildInfo.cmake at build time; not in the repository.
#include \"app/BuildInfo.h\"

const char* BuildInfo::Version() { return \"${VERSION}\"; }
const char* BuildInfo::Commit() { return \"${COMMIT}\"; }
const char* BuildInfo::ReleaseDate() { return \"${RELEASE_DATE}\"; }
const char* BuildInfo::AppId() { return \"${APP_ID}\"; }
")
set(old "")
if(EXISTS "${OUTPUT}")
  file(READ "${OUTPUT}" old)
endif()
if(NOT old STREQUAL text)
  file(WRITE "${OUTPUT}" "${text}")
endif()
