# The control module's type library and resources. The sources are UTF-8; widl and windres
# get GBK copies (their texts are read back in the ANSI code page 936). The type library's
# source is made from VantoraOcx.idl.in and the control's script interface.
#
# vx_module_resources(<prefix>) defines, in the calling folder's build tree:
#   <prefix>_TYPELIB     the type library (embedded as "TYPELIB" 1)
#   <prefix>_HEADER_DIR  where VantoraOcx_h.h (the interfaces and GUIDs) is written
#   <prefix>_GUIDS       VantoraOcx_i.c, the definitions of those GUIDs
#   <prefix>_OBJECT      the compiled resources, an object file to link into a module
#   <prefix>_TARGET      a target that makes them all

set(VX_RESOURCE_DIR ${CMAKE_CURRENT_LIST_DIR})
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/script_interface.cmake)

find_program(VX_ICONV iconv REQUIRED)
find_program(VX_WIDL i686-w64-mingw32-widl REQUIRED)
find_path(VX_WINE_IDL_DIR oaidl.idl PATHS /usr/include/wine/wine/windows NO_DEFAULT_PATH
          NO_CMAKE_FIND_ROOT_PATH REQUIRED)
find_path(VX_WINE_TLB_DIR stdole2.tlb PATHS /usr/lib/i386-linux-gnu/wine/i386-windows
          /usr/lib/wine/i386-windows NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH REQUIRED)

function(vx_module_resources prefix)
  set(out ${CMAKE_CURRENT_BINARY_DIR}/resources)
  file(MAKE_DIRECTORY ${out})
  set(idl ${out}/VantoraOcx.utf8.idl)
  set(rc ${VX_RESOURCE_DIR}/VantoraOcx.rc)

  # The type library's source with the methods of the script interface in place.
  vx_script_interface(idl ${idl} TEMPLATE ${VX_RESOURCE_DIR}/VantoraOcx.idl.in)
  add_custom_command(
    OUTPUT ${out}/VantoraOcx.idl
    COMMAND ${VX_ICONV} -f UTF-8 -t GBK ${idl} -o ${out}/VantoraOcx.idl
    DEPENDS ${idl} VERBATIM)
  add_custom_command(
    OUTPUT ${out}/VantoraOcx.tlb
    COMMAND ${VX_WIDL} -t -I ${VX_WINE_IDL_DIR} -L ${VX_WINE_TLB_DIR}
            -o ${out}/VantoraOcx.tlb ${out}/VantoraOcx.idl
    DEPENDS ${out}/VantoraOcx.idl VERBATIM)
  add_custom_command(
    OUTPUT ${out}/VantoraOcx_h.h ${out}/VantoraOcx_i.c
    COMMAND ${VX_WIDL} -h -I ${VX_WINE_IDL_DIR} -o ${out}/VantoraOcx_h.h ${out}/VantoraOcx.idl
    COMMAND ${VX_WIDL} -u -I ${VX_WINE_IDL_DIR} -o ${out}/VantoraOcx_i.c ${out}/VantoraOcx.idl
    DEPENDS ${out}/VantoraOcx.idl VERBATIM)

  configure_file(${VX_RESOURCE_DIR}/version.h.in ${out}/vx_version.h @ONLY)
  add_custom_command(
    OUTPUT ${out}/VantoraOcx.rc
    COMMAND ${VX_ICONV} -f UTF-8 -t GBK ${rc} -o ${out}/VantoraOcx.rc
    DEPENDS ${rc} VERBATIM)
  add_custom_command(
    OUTPUT ${out}/VantoraOcx_res.o
    COMMAND ${CMAKE_RC_COMPILER} -c 936 -I ${VX_RESOURCE_DIR} -I ${out} --input-format=rc
            -O coff -i ${out}/VantoraOcx.rc -o ${out}/VantoraOcx_res.o
    DEPENDS ${out}/VantoraOcx.rc ${out}/VantoraOcx.tlb ${VX_RESOURCE_DIR}/resource.h
            ${out}/vx_version.h
            ${VX_RESOURCE_DIR}/VantoraOcx.ico ${VX_RESOURCE_DIR}/VantoraOcxCtrl.ico
            ${VX_RESOURCE_DIR}/VantoraOcxCtrl.bmp
    VERBATIM)

  add_custom_target(${prefix}_resources DEPENDS ${out}/VantoraOcx_res.o ${out}/VantoraOcx_h.h
                                                ${out}/VantoraOcx_i.c ${out}/VantoraOcx.tlb)
  set(${prefix}_TYPELIB ${out}/VantoraOcx.tlb PARENT_SCOPE)
  set(${prefix}_HEADER_DIR ${out} PARENT_SCOPE)
  set(${prefix}_GUIDS ${out}/VantoraOcx_i.c PARENT_SCOPE)
  set(${prefix}_OBJECT ${out}/VantoraOcx_res.o PARENT_SCOPE)
  set(${prefix}_TARGET ${prefix}_resources PARENT_SCOPE)
endfunction()
