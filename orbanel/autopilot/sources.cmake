target_sources(orbanel_core PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/ap_dlg.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ap_dlg.h
    ${CMAKE_CURRENT_LIST_DIR}/ap_grid.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ap_grid.h
    ${CMAKE_CURRENT_LIST_DIR}/auto_pilot_line.h
)
