# The user manuals: written as Markdown in manuals/ and turned into PDF files at
# build time by a small tool, into the build directory. They enter the resource
# collection under their resource names through aliases. Included from
# resources/CMakeLists.txt, so the PDFs and the resource rules that use them
# share one directory.
set(orv_manual_sources ${CMAKE_CURRENT_LIST_DIR}/manuals)
add_executable(orv-manualtool ${orv_manual_sources}/manualtool.cpp)
target_link_libraries(orv-manualtool PRIVATE Qt6::Gui)

set(ORV_MANUAL_FONT_LATIN "Carlito")
set(ORV_MANUAL_FONT_CJK "WenQuanYi Micro Hei")

set(orv_manuals)
file(MAKE_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/manuals)
# orv_manual(<source> <pdf> <font> <title> <resource name>)
function(orv_manual source pdf font title alias)
    set(input ${orv_manual_sources}/${source})
    set(output ${CMAKE_CURRENT_BINARY_DIR}/manuals/${pdf})
    add_custom_command(
        OUTPUT ${output}
        COMMAND orv-manualtool --font ${font} --title ${title} ${input} ${output}
        DEPENDS orv-manualtool ${input}
        COMMENT "Building the manual ${pdf}"
        VERBATIM)
    set_source_files_properties(${output} PROPERTIES QT_RESOURCE_ALIAS ${alias})
    set(orv_manuals ${orv_manuals} ${output} PARENT_SCOPE)
endfunction()

orv_manual(user-guide.en.md user-guide-en.pdf ${ORV_MANUAL_FONT_LATIN}
           "ORV-4 Control Panel - User Guide" "Velqor(ORV-4)+Instruction.pdf")
orv_manual(user-guide.zh.md user-guide-zh.pdf ${ORV_MANUAL_FONT_CJK}
           "ORV-4 控制面板 - 使用说明书" "Velqor（ORV-4）说明书.pdf")
orv_manual(quick-start.md quick-start.pdf ${ORV_MANUAL_FONT_LATIN}
           "ORV Tool - Quick Start" "manual.pdf")

qt_add_resources(panelcore manuals PREFIX "/image" FILES ${orv_manuals})
