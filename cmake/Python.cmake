# The tests' Python is Debian's: scripts/bootstrap installs the modules they
# import (pefile, elftools, Xlib) for it, which an interpreter of a
# version manager earlier on PATH would lack.
if(NOT DEFINED Python3_ROOT_DIR AND EXISTS /usr/bin/python3)
    set(Python3_ROOT_DIR /usr)
endif()
