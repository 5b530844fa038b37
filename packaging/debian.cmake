# Debian packages made by CPack from the install components: libvelomux1 (runtime),
# libvelomux-dev (dev), orbanel (panel) and velomuxctl (tools). The first line of each
# description is its synopsis; CPack indents the rest and marks the empty lines. Dependencies on other packages come from
# dpkg-shlibdeps; those between our own packages from the component graph.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME orbanel)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Orbanel developers <orbanel@example.org>")
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR}/cpack)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# Installs with DESTDIR, so that the install-time parts (velomux.pc) see the real prefix.
set(CPACK_SET_DESTDIR ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_COMPONENTS_ALL runtime dev panel)
set(_packages runtime:libvelomux1 dev:libvelomux-dev panel:orbanel)
if(TARGET velomuxctl)
    list(APPEND CPACK_COMPONENTS_ALL tools)
    list(APPEND _packages tools:velomuxctl)
endif()

set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_ENABLE_COMPONENT_DEPENDS ON)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The panel links our own library: dpkg-shlibdeps finds it in the build tree and leaves it to
# the component dependency below.
get_target_property(_velomux_dir velomux BINARY_DIR)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${_velomux_dir})

set(_serial_note
"Serial ports belong to the group dialout: a user must be a member of it
(sudo adduser USER dialout, then log in again) to reach a head over
RS-232C. The LAN connection needs no group.")

set(CPACK_COMPONENT_RUNTIME_DEPENDS)
set(CPACK_DEBIAN_RUNTIME_PACKAGE_NAME libvelomux1)
set(CPACK_DEBIAN_RUNTIME_PACKAGE_SECTION libs)
# A shlibs file for packages built against the library, and the loader cache refreshed through
# the ldconfig trigger.
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY ">=")
set(CPACK_DEBIAN_RUNTIME_PACKAGE_CONTROL_EXTRA ${CMAKE_CURRENT_SOURCE_DIR}/debian/triggers)
set(CPACK_DEBIAN_RUNTIME_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_COMPONENT_RUNTIME_DESCRIPTION
"link library for motorised pan-tilt camera heads
libvelomux speaks the binary request and response protocol of a
motorised pan-tilt camera head, over RS-232C or TCP, through a flat C API
of thirty PTZ_ functions: motion, speeds, home position, presets, parameter
memory, auto return and version information.

${_serial_note}")

set(CPACK_COMPONENT_DEV_DEPENDS runtime)
set(CPACK_DEBIAN_DEV_PACKAGE_NAME libvelomux-dev)
set(CPACK_DEBIAN_DEV_PACKAGE_SECTION libdevel)
set(CPACK_COMPONENT_DEV_DESCRIPTION
"link library for motorised pan-tilt camera heads (development files)
libvelomux speaks the binary protocol of a motorised pan-tilt camera head
over RS-232C or TCP.

This package holds the header velomux.h, the pkg-config file velomux.pc and
the CMake package that find_package(velomux) loads, with the imported target
velomux::velomux.")

set(CPACK_COMPONENT_PANEL_DEPENDS runtime)
set(CPACK_DEBIAN_PANEL_PACKAGE_NAME orbanel)
set(CPACK_DEBIAN_PANEL_PACKAGE_SECTION video)
# The panel shows Japanese texts and a fullwidth wave dash; without a CJK font they are boxes.
set(CPACK_DEBIAN_PANEL_PACKAGE_RECOMMENDS "fonts-ipafont-gothic | fonts-noto-cjk")
set(CPACK_COMPONENT_PANEL_DESCRIPTION
"control panel for motorised pan-tilt camera heads
Orbanel moves a motorised pan-tilt camera head and sets it up, over RS-232C
or the local network: direction pad, speed levels, home position, presets,
an auto pilot editor, joystick control and the head's settings.

The package also holds orbanel-simulated-head, a simulated head served on a
pseudo-terminal and on TCP loopback, for training and demonstrations
without a head.

${_serial_note}")

set(CPACK_COMPONENT_TOOLS_DEPENDS runtime)
set(CPACK_DEBIAN_TOOLS_PACKAGE_NAME velomuxctl)
set(CPACK_DEBIAN_TOOLS_PACKAGE_SECTION utils)
# The completion file is inert without the bash-completion framework, which minimal systems lack.
set(CPACK_DEBIAN_TOOLS_PACKAGE_RECOMMENDS bash-completion)
set(CPACK_COMPONENT_TOOLS_DESCRIPTION
"command-line tool for motorised pan-tilt camera heads
velomuxctl runs the commands of libvelomux from a shell or a script, for
technicians and automation: motion, speeds, presets, parameter memory and
version information, with bash completion.

${_serial_note}")

# Each package carries the copyright file and the changelog Debian expects.
set(_doc ${CMAKE_CURRENT_BINARY_DIR}/doc)
file(MAKE_DIRECTORY ${_doc})
add_custom_command(OUTPUT ${_doc}/changelog.Debian.gz
    COMMAND gzip -9 -n -c ${CMAKE_CURRENT_SOURCE_DIR}/debian/changelog > ${_doc}/changelog.Debian.gz
    DEPENDS debian/changelog VERBATIM)
add_custom_target(orbanel_package_docs ALL DEPENDS ${_doc}/changelog.Debian.gz)
foreach(pair IN LISTS _packages)
    string(REPLACE ":" ";" pair ${pair})
    list(GET pair 0 component)
    list(GET pair 1 package)
    install(FILES debian/copyright ${_doc}/changelog.Debian.gz
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${package} COMPONENT ${component})
endforeach()

include(CPack)
