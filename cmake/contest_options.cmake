# QH3_CONTEST_OPTIONS for every qh3dat that reads QH3_CONTEST_FILE: the commands run
# in QH3_CONTEST_DIR, where cmake was started, so that a relative path among the
# options means there what it meant to the one who gave it; and each depends on
# QH3_CONTEST_STAMP, which changes with the options, since make does not notice a
# changed command line.
foreach(option IN LISTS QH3_CONTEST_OPTIONS)
    if(option MATCHES "^(-o|--output)(=.*)?$")
        message(FATAL_ERROR "QH3_CONTEST_OPTIONS: ${option} cannot be given: the build "
                            "names the files qh3dat writes itself")
    endif()
endforeach()
# A build started by another (cmake/platforms.cmake) is told where that one was
# started, QH3_CONTEST_OPTIONS_DIR.
if(QH3_CONTEST_OPTIONS AND QH3_CONTEST_OPTIONS_DIR)
    set(QH3_CONTEST_DIR "${QH3_CONTEST_OPTIONS_DIR}")
elseif(QH3_CONTEST_OPTIONS)
    set(QH3_CONTEST_DIR "${started_in}")
else()
    set(QH3_CONTEST_DIR "${PROJECT_BINARY_DIR}")
endif()
set(QH3_CONTEST_STAMP "${PROJECT_BINARY_DIR}/contest_options.txt")
set(stamped "${QH3_CONTEST_OPTIONS}\n${QH3_CONTEST_DIR}\n")
set(stamped_before "")
if(EXISTS "${QH3_CONTEST_STAMP}")
    file(READ "${QH3_CONTEST_STAMP}" stamped_before)
endif()
if(NOT stamped STREQUAL stamped_before)
    file(WRITE "${QH3_CONTEST_STAMP}" "${stamped}")
endif()
