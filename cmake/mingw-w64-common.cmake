# Cross-build for Windows with Debian's MinGW-w64 compilers for the target named by
# MINGW_TRIPLE (the posix thread variant, so that std::mutex works; its thread library is linked
# statically like the rest of the runtime).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_C_COMPILER ${MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${MINGW_TRIPLE}-windres)
set(CMAKE_DLLTOOL ${MINGW_TRIPLE}-dlltool)
set(CMAKE_FIND_ROOT_PATH /usr/${MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# A Qt built for this target (scripts/windows-qt.sh), with the host's Qt tools beside it: both
# folders are searched as roots, so that Qt's packages and its host tools' packages are found.
if(ORBANEL_QT_MINGW)
    list(APPEND CMAKE_FIND_ROOT_PATH ${ORBANEL_QT_MINGW} /usr)
    set(QT_HOST_PATH /usr)
    set(QT_HOST_PATH_CMAKE_DIR /usr/lib/x86_64-linux-gnu/cmake)
endif()
