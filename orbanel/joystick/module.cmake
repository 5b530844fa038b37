# The joystick module and its loader, neither of which needs Qt: included by sources.cmake with
# the panel, and by the root build file on Windows, where they are built and tested before the
# panel is. Once is enough whoever includes it first.
include_guard(GLOBAL)

# The platform's part of loading the module: where it lies, the kind check and the system's
# loader (joystick_module.cpp keeps the panel's part).
add_library(orbanel_joystick_loader STATIC
    ${CMAKE_CURRENT_LIST_DIR}/module_loader.h ${CMAKE_CURRENT_LIST_DIR}/joy_layer.h)
target_include_directories(orbanel_joystick_loader PUBLIC ${CMAKE_CURRENT_LIST_DIR}/..)
if(WIN32)
    target_sources(orbanel_joystick_loader PRIVATE ${CMAKE_CURRENT_LIST_DIR}/module_loader_windows.cpp)
    target_link_libraries(orbanel_joystick_loader PUBLIC orbanel_support)
else()
    target_sources(orbanel_joystick_loader PRIVATE ${CMAKE_CURRENT_LIST_DIR}/module_loader_posix.cpp)
    target_link_libraries(orbanel_joystick_loader PUBLIC ${CMAKE_DL_LIBS})
endif()

# The module, loaded from modules/ below the program's folder when the panel first looks for a
# controller (after its window is up): on Windows over the system joystick interface of winmm;
# elsewhere over SDL, whose libraries (some thirty, its audio and video back ends among them) so
# stay out of the program's start.
set(ORBANEL_JOYSTICK_MODULE_DIR ${PROJECT_BINARY_DIR}/orbanel/modules)
if(WIN32)
    add_library(orbanel_joystick MODULE
        ${CMAKE_CURRENT_LIST_DIR}/winmm_joy_layer.cpp
        ${CMAKE_CURRENT_LIST_DIR}/winmm_reading.cpp
        ${CMAKE_CURRENT_LIST_DIR}/winmm_reading.h)
    set_target_properties(orbanel_joystick PROPERTIES
        OUTPUT_NAME orbanel-joystick PREFIX "" SUFFIX ".dll"
        LIBRARY_OUTPUT_DIRECTORY ${ORBANEL_JOYSTICK_MODULE_DIR})
    target_include_directories(orbanel_joystick PRIVATE ${CMAKE_CURRENT_LIST_DIR}/..)
    # The C++ runtime linked in, as everywhere in the Windows build: only system DLLs beside it.
    target_link_options(orbanel_joystick PRIVATE -static)
    target_link_libraries(orbanel_joystick PRIVATE winmm)
else()
    find_package(SDL2 REQUIRED)
    add_library(orbanel_joystick MODULE ${CMAKE_CURRENT_LIST_DIR}/sdl_joy_layer.cpp)
    set_target_properties(orbanel_joystick PROPERTIES
        OUTPUT_NAME orbanel-joystick PREFIX "" SUFFIX ".so"
        LIBRARY_OUTPUT_DIRECTORY ${ORBANEL_JOYSTICK_MODULE_DIR}
        CXX_VISIBILITY_PRESET hidden)
    # Linked against the C library even though it calls nothing of it directly, as a shared
    # object of a Debian package must be (the toolchain's --as-needed would drop it).
    target_link_options(orbanel_joystick PRIVATE LINKER:--no-as-needed)
    target_include_directories(orbanel_joystick PRIVATE ${CMAKE_CURRENT_LIST_DIR}/..)
    target_link_libraries(orbanel_joystick PRIVATE SDL2::SDL2)
    if(ORBANEL_SANITIZE)
        # Loaded late into an instrumented process, an instrumented module makes LeakSanitizer
        # report the toolkit's own painting threads as leaked at exit, now and then. The module
        # stays plain; the sanitizers' allocator still watches every allocation it makes.
        target_compile_options(orbanel_joystick PRIVATE -fno-sanitize=all)
        target_link_options(orbanel_joystick PRIVATE -fno-sanitize=all)
    endif()
endif()
