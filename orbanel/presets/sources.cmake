target_sources(orbanel_core PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/preset_dlg.cpp
    ${CMAKE_CURRENT_LIST_DIR}/preset_dlg.h
    ${CMAKE_CURRENT_LIST_DIR}/preset_reg_dlg.cpp
    ${CMAKE_CURRENT_LIST_DIR}/preset_reg_dlg.h
)
