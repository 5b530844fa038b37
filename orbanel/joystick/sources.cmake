target_sources(orbanel_core PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/controller_choice.cpp
    ${CMAKE_CURRENT_LIST_DIR}/controller_choice.h
    ${CMAKE_CURRENT_LIST_DIR}/joy_layer.h
    ${CMAKE_CURRENT_LIST_DIR}/joy_translator.cpp
    ${CMAKE_CURRENT_LIST_DIR}/joy_translator.h
    ${CMAKE_CURRENT_LIST_DIR}/joystick.cpp
    ${CMAKE_CURRENT_LIST_DIR}/joystick.h
    ${CMAKE_CURRENT_LIST_DIR}/joystick_assignment.cpp
    ${CMAKE_CURRENT_LIST_DIR}/joystick_assignment.h
    ${CMAKE_CURRENT_LIST_DIR}/joystick_dlg.cpp
    ${CMAKE_CURRENT_LIST_DIR}/joystick_dlg.h
    ${CMAKE_CURRENT_LIST_DIR}/joystick_module.cpp
    ${CMAKE_CURRENT_LIST_DIR}/joystick_module.h
)

# The module the panel reads controllers through, and the platform's part of loading it.
include(${CMAKE_CURRENT_LIST_DIR}/module.cmake)
target_link_libraries(orbanel_core PRIVATE orbanel_joystick_loader)
