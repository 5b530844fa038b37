find_package(SDL2 REQUIRED)

target_sources(orbanel_core PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/joy_device.cpp
    ${CMAKE_CURRENT_LIST_DIR}/joy_device.h
    ${CMAKE_CURRENT_LIST_DIR}/joy_layer.h
    ${CMAKE_CURRENT_LIST_DIR}/joy_translator.cpp
    ${CMAKE_CURRENT_LIST_DIR}/joy_translator.h
    ${CMAKE_CURRENT_LIST_DIR}/joystick.cpp
    ${CMAKE_CURRENT_LIST_DIR}/joystick.h
    ${CMAKE_CURRENT_LIST_DIR}/joystick_assignment.cpp
    ${CMAKE_CURRENT_LIST_DIR}/joystick_assignment.h
    ${CMAKE_CURRENT_LIST_DIR}/joystick_dlg.cpp
    ${CMAKE_CURRENT_LIST_DIR}/joystick_dlg.h
)

# SDL is reached only through this module, which the panel loads from below its own folder when
# it first looks for a controller (after its window is up), so that SDL's libraries stay out of the
# program's start.
add_library(orbanel_joystick MODULE ${CMAKE_CURRENT_LIST_DIR}/sdl_joy_layer.cpp)
set_target_properties(orbanel_joystick PROPERTIES
    OUTPUT_NAME orbanel-joystick PREFIX "" SUFFIX ".so"
    LIBRARY_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/modules
    CXX_VISIBILITY_PRESET hidden)
# Linked against the C library even though it calls nothing of it directly, as a shared object of
# a Debian package must be (the toolchain's --as-needed would drop it).
target_link_options(orbanel_joystick PRIVATE LINKER:--no-as-needed)
target_include_directories(orbanel_joystick PRIVATE ${CMAKE_CURRENT_LIST_DIR}/..)
target_link_libraries(orbanel_joystick PRIVATE SDL2::SDL2)
if(ORBANEL_SANITIZE)
    # Loaded late into an instrumented process, an instrumented module makes LeakSanitizer report
    # the toolkit's own painting threads as leaked at exit, now and then. The module stays plain;
    # the sanitizers' allocator still watches every allocation it makes.
    target_compile_options(orbanel_joystick PRIVATE -fno-sanitize=all)
    target_link_options(orbanel_joystick PRIVATE -fno-sanitize=all)
endif()
