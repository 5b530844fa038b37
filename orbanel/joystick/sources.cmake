find_package(SDL2 REQUIRED)

target_sources(orbanel_core PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/joy_device.cpp
    ${CMAKE_CURRENT_LIST_DIR}/joy_device.h
    ${CMAKE_CURRENT_LIST_DIR}/joy_functions.h
    ${CMAKE_CURRENT_LIST_DIR}/joy_state.h
    ${CMAKE_CURRENT_LIST_DIR}/joy_translator.cpp
    ${CMAKE_CURRENT_LIST_DIR}/joy_translator.h
    ${CMAKE_CURRENT_LIST_DIR}/joystick_assignment.cpp
    ${CMAKE_CURRENT_LIST_DIR}/joystick_assignment.h
    ${CMAKE_CURRENT_LIST_DIR}/joystick_dlg.cpp
    ${CMAKE_CURRENT_LIST_DIR}/joystick_dlg.h
)
target_link_libraries(orbanel_core PUBLIC SDL2::SDL2)
