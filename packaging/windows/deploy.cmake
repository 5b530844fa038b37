# Completes the panel's runnable folder for Windows, where the build puts the program and its
# joystick module: the link library, every DLL they need that is not part of Windows (Qt's and the
# C++ runtime's, found through their import tables), Qt's Windows platform and style plug-ins and
# rimso.ini. Also lists the folder's files for the installer, which removes exactly these at
# uninstall.
#
# -DFOLDER -DLIBRARY -DRIMSO -DQT_PLUGINS -DSEARCH_DIRS -DOBJDUMP

cmake_minimum_required(VERSION 3.25)

file(MAKE_DIRECTORY ${FOLDER}/platforms ${FOLDER}/styles)
file(COPY ${LIBRARY} ${RIMSO} DESTINATION ${FOLDER})
file(COPY ${QT_PLUGINS}/platforms/qwindows.dll DESTINATION ${FOLDER}/platforms)
file(GLOB _styles ${QT_PLUGINS}/styles/*.dll)
if(_styles)
    file(COPY ${_styles} DESTINATION ${FOLDER}/styles)
endif()

# The DLLs a PE file names in its import table.
function(imports_of file out)
    execute_process(COMMAND ${OBJDUMP} -p ${file} OUTPUT_VARIABLE dump RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0)
        message(FATAL_ERROR "cannot read the imports of ${file}")
    endif()
    string(REGEX MATCHALL "DLL Name: [^\n]+" lines "${dump}")
    set(names "")
    foreach(line IN LISTS lines)
        string(REPLACE "DLL Name: " "" name "${line}")
        string(STRIP "${name}" name)
        list(APPEND names ${name})
    endforeach()
    set(${out} ${names} PARENT_SCOPE)
endfunction()

# Follows the import tables from everything placed so far; a DLL found in SEARCH_DIRS is copied
# beside the program, any other is taken to be the system's.
file(GLOB_RECURSE _pending ${FOLDER}/*.exe ${FOLDER}/*.dll)
set(_seen "")
while(_pending)
    list(POP_FRONT _pending file)
    imports_of(${file} names)
    foreach(name IN LISTS names)
        string(TOLOWER ${name} key)
        if(key IN_LIST _seen OR EXISTS ${FOLDER}/${name})
            continue()
        endif()
        list(APPEND _seen ${key})
        foreach(dir IN LISTS SEARCH_DIRS)
            if(EXISTS ${dir}/${name})
                file(COPY ${dir}/${name} DESTINATION ${FOLDER})
                list(APPEND _pending ${FOLDER}/${name})
                break()
            endif()
        endforeach()
    endforeach()
endwhile()

# The installer's lists: what to install and, in reverse, what to remove.
file(GLOB_RECURSE _files RELATIVE ${FOLDER} ${FOLDER}/*)
list(SORT _files)
set(_install "")
set(_uninstall "")
set(_dirs "")
foreach(rel IN LISTS _files)
    string(REPLACE "/" "\\" win "${rel}")
    get_filename_component(dir ${rel} DIRECTORY)
    string(REPLACE "/" "\\" windir "${dir}")
    if(dir AND NOT dir IN_LIST _dirs)
        list(APPEND _dirs ${dir})
    endif()
    if(windir)
        set(windir "\\${windir}")
    endif()
    string(APPEND _install "SetOutPath \"$INSTDIR${windir}\"\nFile \"${FOLDER}/${rel}\"\n")
    string(APPEND _uninstall "Delete \"$INSTDIR\\${win}\"\n")
endforeach()
list(REVERSE _dirs)
foreach(dir IN LISTS _dirs)
    string(REPLACE "/" "\\" windir "${dir}")
    string(APPEND _uninstall "RMDir \"$INSTDIR\\${windir}\"\n")
endforeach()
get_filename_component(_lists ${FOLDER} DIRECTORY)
file(WRITE ${_lists}/orbanel-install-files.nsh "${_install}")
file(WRITE ${_lists}/orbanel-uninstall-files.nsh "${_uninstall}")
