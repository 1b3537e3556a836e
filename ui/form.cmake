# The form's header, made once for every program: panelcore's sources and the
# tests and benchmarks that build the form on a bare window all include this
# one file through panelcore's include roots. The window connects its
# handlers itself, right after setupUi (slotsbyname.h), so the header leaves
# that step out. A second copy made with other options would give a program
# two different inline setupUi, and the linker keeps either one.
#
# Included from the top CMakeLists.txt right after panelcore is made: a
# generated source must be made in the directory of the target that lists it.
set(orv_form_dir ${CMAKE_CURRENT_BINARY_DIR}/ui/form)
set(orv_form_header ${orv_form_dir}/ui_mainwindow.h)
file(MAKE_DIRECTORY ${orv_form_dir})
add_custom_command(OUTPUT ${orv_form_header}
    COMMAND Qt6::uic --no-autoconnection -o ${orv_form_header}
            ${CMAKE_CURRENT_LIST_DIR}/mainwindow.ui
    DEPENDS ${CMAKE_CURRENT_LIST_DIR}/mainwindow.ui Qt6::uic
    COMMENT "Compiling the form mainwindow.ui"
    VERBATIM)
set_source_files_properties(${orv_form_header} PROPERTIES SKIP_AUTOGEN ON)
target_sources(panelcore PRIVATE ${orv_form_header})
target_include_directories(panelcore PUBLIC $<BUILD_INTERFACE:${orv_form_dir}>)

# A build folder once configured with a uic run per target may still hold
# those copies in the targets' autogen folders, which come first in their
# include roots: remove them, so that every program finds the header above.
file(GLOB_RECURSE orv_stale_forms ${CMAKE_BINARY_DIR}/ui_mainwindow.h)
list(FILTER orv_stale_forms INCLUDE REGEX "_autogen/include[^/]*/ui_mainwindow\\.h$")
if(orv_stale_forms)
    file(REMOVE ${orv_stale_forms})
endif()
