target_sources(orbanel_core PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/address_text.h
    ${CMAKE_CURRENT_LIST_DIR}/control_id.cpp
    ${CMAKE_CURRENT_LIST_DIR}/control_id.h
    ${CMAKE_CURRENT_LIST_DIR}/decimal_text.cpp
    ${CMAKE_CURRENT_LIST_DIR}/decimal_text.h
    ${CMAKE_CURRENT_LIST_DIR}/dialog_units.cpp
    ${CMAKE_CURRENT_LIST_DIR}/dialog_units.h
    ${CMAKE_CURRENT_LIST_DIR}/head_call.h
    ${CMAKE_CURRENT_LIST_DIR}/head_name.cpp
    ${CMAKE_CURRENT_LIST_DIR}/head_name.h
    ${CMAKE_CURRENT_LIST_DIR}/ip_address_ctrl.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ip_address_ctrl.h
    ${CMAKE_CURRENT_LIST_DIR}/message_box.cpp
    ${CMAKE_CURRENT_LIST_DIR}/message_box.h
    ${CMAKE_CURRENT_LIST_DIR}/modal_dialog.cpp
    ${CMAKE_CURRENT_LIST_DIR}/modal_dialog.h
    ${CMAKE_CURRENT_LIST_DIR}/param_memory.cpp
    ${CMAKE_CURRENT_LIST_DIR}/param_memory.h
    ${CMAKE_CURRENT_LIST_DIR}/pending_answer.cpp
    ${CMAKE_CURRENT_LIST_DIR}/pending_answer.h
    ${CMAKE_CURRENT_LIST_DIR}/private_profile.cpp
    ${CMAKE_CURRENT_LIST_DIR}/private_profile.h
    ${CMAKE_CURRENT_LIST_DIR}/prompt_button.cpp
    ${CMAKE_CURRENT_LIST_DIR}/prompt_button.h
    ${CMAKE_CURRENT_LIST_DIR}/program_folder.cpp
    ${CMAKE_CURRENT_LIST_DIR}/program_folder.h
    ${CMAKE_CURRENT_LIST_DIR}/settings_file.cpp
    ${CMAKE_CURRENT_LIST_DIR}/settings_file.h
    ${CMAKE_CURRENT_LIST_DIR}/settings_folder.cpp
    ${CMAKE_CURRENT_LIST_DIR}/wait_cursor.cpp
    ${CMAKE_CURRENT_LIST_DIR}/wait_cursor.h
)

# The platform's own reading of an address text.
if(WIN32)
    target_sources(orbanel_core PRIVATE ${CMAKE_CURRENT_LIST_DIR}/address_text_windows.cpp)
    target_link_libraries(orbanel_core PUBLIC ws2_32)
else()
    target_sources(orbanel_core PRIVATE ${CMAKE_CURRENT_LIST_DIR}/address_text_posix.cpp)
endif()
