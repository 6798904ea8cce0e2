# Runs the example under Wine and checks its exit status, its output and the file it wrote.
#   cmake -DRUNNER=<wine-run> -DPROGRAM=<xmlexample.exe> -DCONFIG=<Windows path>
#         -DWRITTEN=<Windows path> -DWRITTEN_HOST=<the same file on this side> -P run_example.cmake
file(REMOVE "${WRITTEN_HOST}")
execute_process(COMMAND "${RUNNER}" "${PROGRAM}" "${CONFIG}" RPG "${WRITTEN}"
                OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
string(REPLACE "\r" "" out "${out}")
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the example answered ${rc}:\n${out}${err}")
endif()
set(want "version 3.2\nview ACT in X:/Games/ACT\nview RPG in X:/Games/RPG\nview RPG: Order 3, Path D:/Games/New, written to ${WRITTEN}\n")
if(NOT out STREQUAL want)
  message(FATAL_ERROR "the example printed:\n${out}expected:\n${want}")
endif()
file(READ "${WRITTEN_HOST}" written)
string(FIND "${written}" "<View Name=\"RPG\" Path=\"D:/Games/New\" Order=\"3\"" at)
if(at EQUAL -1)
  message(FATAL_ERROR "the written file holds no changed RPG view:\n${written}")
endif()
