# SPDX-License-Identifier: MIT
# The toolkit's internals that a build works around, read from releases.h
# for the Qt release it is configured with: one line saying which, and one
# warning when the release lies outside those the workarounds were checked
# on. Also a script, for its test:
#   cmake -DVELMORA_QT_VERSION=6.9.0 -P releases.cmake
set(VELMORA_QT_RELEASES_H ${CMAKE_CURRENT_LIST_DIR}/releases.h)

function(velmora_qt_internals version)
    file(STRINGS ${VELMORA_QT_RELEASES_H} lines REGEX "^#define VELMORA_QT_[A-Z_]+ [A-Z]")
    set(carried)
    foreach(line IN LISTS lines)
        if(line MATCHES "^#define VELMORA_QT_(OLDEST|NEWEST)_CHECKED QT_VERSION_CHECK\\(([0-9]+), ([0-9]+), ([0-9]+)\\)$")
            set(${CMAKE_MATCH_1} ${CMAKE_MATCH_2} ${CMAKE_MATCH_3} ${CMAKE_MATCH_4})
        elseif(line MATCHES "^#define VELMORA_QT_NEEDS_([A-Z_]+) VELMORA_QT_(FROM|RANGE)\\(([0-9]+), ([0-9]+)(, ([0-9]+), ([0-9]+))?\\)$")
            string(TOLOWER ${CMAKE_MATCH_1} name)
            set(from ${CMAKE_MATCH_3}.${CMAKE_MATCH_4})
            set(fixed ${CMAKE_MATCH_6}.${CMAKE_MATCH_7})
            if(version VERSION_GREATER_EQUAL from AND
               (CMAKE_MATCH_2 STREQUAL "FROM" OR version VERSION_LESS fixed))
                list(APPEND carried ${name})
            endif()
        elseif(line MATCHES "^#define VELMORA_QT_NEEDS_([A-Z_]+) VELMORA_QT_PATCHES\\(([0-9]+), ([0-9]+), ([0-9]+)\\)$")
            string(TOLOWER ${CMAKE_MATCH_1} name)
            set(from ${CMAKE_MATCH_2}.${CMAKE_MATCH_3})
            set(fixed ${CMAKE_MATCH_2}.${CMAKE_MATCH_3}.${CMAKE_MATCH_4})
            if(version VERSION_GREATER_EQUAL from AND version VERSION_LESS fixed)
                list(APPEND carried ${name})
            endif()
        else()
            message(FATAL_ERROR "releases.h: a line this file cannot read: ${line}")
        endif()
    endforeach()
    if(NOT DEFINED OLDEST OR NOT DEFINED NEWEST)
        message(FATAL_ERROR "releases.h names no oldest or newest release checked")
    endif()
    if(carried)
        list(JOIN carried ", " listed)
    else()
        set(listed "none")
    endif()
    message(STATUS "Qt ${version}: the toolkit's internals worked around: ${listed}")
    # For the end-to-end runs, whose checks of a workaround's own effect apply
    # only where it is built.
    string(REPLACE ";" "," carried_commas "${carried}")
    set(VELMORA_QT_INTERNALS "${carried_commas}" CACHE INTERNAL "The toolkit's internals worked around")
    # Any 6.8.x counts as checked when 6.8.2 was; 6.9 does not.
    list(GET OLDEST 0 1 oldest)
    list(GET NEWEST 0 1 newest)
    string(REPLACE ";" "." oldest "${oldest}")
    string(REPLACE ";" "." newest "${newest}")
    string(REGEX MATCH "^[0-9]+\\.[0-9]+" minor ${version})
    if(minor VERSION_LESS oldest OR minor VERSION_GREATER newest)
        message(WARNING "Qt ${version} is not a release the workarounds of the toolkit's internals "
                        "were checked on (${oldest} to ${newest}): check each one as the README's "
                        "table \"The toolkit's internals\" says, and record the release in "
                        "view/winsys/qt/internals/releases.h")
    endif()
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
    velmora_qt_internals(${VELMORA_QT_VERSION})
endif()
