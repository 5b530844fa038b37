target_sources(orbanel_core PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/axis_page_table.cpp
    ${CMAKE_CURRENT_LIST_DIR}/axis_page_table.h
    ${CMAKE_CURRENT_LIST_DIR}/axis_pages.h
    ${CMAKE_CURRENT_LIST_DIR}/axis_ppg.cpp
    ${CMAKE_CURRENT_LIST_DIR}/axis_ppg.h
    ${CMAKE_CURRENT_LIST_DIR}/digit_edit.cpp
    ${CMAKE_CURRENT_LIST_DIR}/digit_edit.h
    ${CMAKE_CURRENT_LIST_DIR}/network_ppg.cpp
    ${CMAKE_CURRENT_LIST_DIR}/network_ppg.h
    ${CMAKE_CURRENT_LIST_DIR}/other_pst.cpp
    ${CMAKE_CURRENT_LIST_DIR}/other_pst.h
    ${CMAKE_CURRENT_LIST_DIR}/property_page.cpp
    ${CMAKE_CURRENT_LIST_DIR}/property_page.h
    ${CMAKE_CURRENT_LIST_DIR}/property_sheet.cpp
    ${CMAKE_CURRENT_LIST_DIR}/property_sheet.h
    ${CMAKE_CURRENT_LIST_DIR}/speed_profiles.cpp
    ${CMAKE_CURRENT_LIST_DIR}/speed_profiles.h
    ${CMAKE_CURRENT_LIST_DIR}/sysinfo_ppg.cpp
    ${CMAKE_CURRENT_LIST_DIR}/sysinfo_ppg.h
)

# The PAN and TILT pages read their speed profiles from rimso.ini in the program's own folder, so
# the file is placed beside the program (this folder's binary directory) whenever the application
# code is built. The program target is defined after this file is read, hence the copy hangs on
# orbanel_core.
set(ORBANEL_RIMSO_INI ${CMAKE_CURRENT_LIST_DIR}/../res/rimso.ini)
add_custom_command(OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/rimso.ini
    COMMAND ${CMAKE_COMMAND} -E copy ${ORBANEL_RIMSO_INI} ${CMAKE_CURRENT_BINARY_DIR}/rimso.ini
    DEPENDS ${ORBANEL_RIMSO_INI}
    COMMENT "Placing rimso.ini beside the program"
    VERBATIM)
add_custom_target(orbanel_rimso_ini DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/rimso.ini)
add_dependencies(orbanel_core orbanel_rimso_ini)
