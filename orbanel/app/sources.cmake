target_sources(orbanel_core PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/about_dlg.cpp
    ${CMAKE_CURRENT_LIST_DIR}/about_dlg.h
    ${CMAKE_CURRENT_LIST_DIR}/arrow_bitmaps.cpp
    ${CMAKE_CURRENT_LIST_DIR}/arrow_bitmaps.h
    ${CMAKE_CURRENT_LIST_DIR}/control_names.cpp
    ${CMAKE_CURRENT_LIST_DIR}/control_names.h
    ${CMAKE_CURRENT_LIST_DIR}/ending_watch.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ending_watch.h
    ${CMAKE_CURRENT_LIST_DIR}/head_state.cpp
    ${CMAKE_CURRENT_LIST_DIR}/head_state.h
    ${CMAKE_CURRENT_LIST_DIR}/pad_hold.cpp
    ${CMAKE_CURRENT_LIST_DIR}/pad_hold.h
    ${CMAKE_CURRENT_LIST_DIR}/panel_keys.cpp
    ${CMAKE_CURRENT_LIST_DIR}/panel_keys.h
    ${CMAKE_CURRENT_LIST_DIR}/preset_caption.cpp
    ${CMAKE_CURRENT_LIST_DIR}/preset_caption.h
    ${CMAKE_CURRENT_LIST_DIR}/preset_grid.cpp
    ${CMAKE_CURRENT_LIST_DIR}/preset_grid.h
    ${CMAKE_CURRENT_LIST_DIR}/pt_button.cpp
    ${CMAKE_CURRENT_LIST_DIR}/pt_button.h
    ${CMAKE_CURRENT_LIST_DIR}/selport_dlg.cpp
    ${CMAKE_CURRENT_LIST_DIR}/selport_dlg.h
    ${CMAKE_CURRENT_LIST_DIR}/setting_group.cpp
    ${CMAKE_CURRENT_LIST_DIR}/setting_group.h
    ${CMAKE_CURRENT_LIST_DIR}/speed_slider.cpp
    ${CMAKE_CURRENT_LIST_DIR}/speed_slider.h
    ${CMAKE_CURRENT_LIST_DIR}/version_entry.cpp
    ${CMAKE_CURRENT_LIST_DIR}/version_entry.h
    ${CMAKE_CURRENT_LIST_DIR}/zandor_app.cpp
    ${CMAKE_CURRENT_LIST_DIR}/zandor_app.h
    ${CMAKE_CURRENT_LIST_DIR}/zandor_dlg.cpp
    ${CMAKE_CURRENT_LIST_DIR}/zandor_dlg.h
    ${CMAKE_CURRENT_LIST_DIR}/zandor_dlg_children.cpp
    ${CMAKE_CURRENT_LIST_DIR}/zandor_dlg_commands.cpp
    ${CMAKE_CURRENT_LIST_DIR}/zandor_dlg_joystick.cpp
    ${CMAKE_CURRENT_LIST_DIR}/zandor_icon.cpp
    ${CMAKE_CURRENT_LIST_DIR}/zandor_icon.h
)

# What ends the panel from outside its window, where a key lies on the keyboard and where the
# version entry goes, as each platform has it.
if(WIN32)
    target_sources(orbanel_core PRIVATE ${CMAKE_CURRENT_LIST_DIR}/ending_watch_windows.cpp
        ${CMAKE_CURRENT_LIST_DIR}/panel_keys_windows.cpp
        ${CMAKE_CURRENT_LIST_DIR}/version_entry_windows.cpp)
else()
    target_sources(orbanel_core PRIVATE ${CMAKE_CURRENT_LIST_DIR}/ending_watch_posix.cpp
        ${CMAKE_CURRENT_LIST_DIR}/panel_keys_posix.cpp
        ${CMAKE_CURRENT_LIST_DIR}/version_entry_posix.cpp)
endif()
