# brindlemoor_add_component(<target>
#     NAME <name> BUNDLE_ID <id> SUBTYPE <4cc> MANUFACTURER <4cc> VERSION <int>
#     ENTRY <symbol> VIEW_ENTRY <symbol>
#     SOURCES file... [LIBS lib...] [RESOURCES file...] [EXTRA_EXPORTS symbol...]
#     [COMPONENT_NAME <text listed to users>])
#
# Builds a component bundle in the build tree:
#   <NAME>.component/Contents/Info.plist        registration (from BrindlemoorComponent.Info.plist.in)
#   <NAME>.component/Contents/Linux/<NAME>.so   the shared library, exporting ENTRY, VIEW_ENTRY and
#                                               EXTRA_EXPORTS only (checked with nm -D after each link)
#   <NAME>.component/Contents/Resources/        a flat copy of RESOURCES
# The bundle folder is the target property BRINDLEMOOR_BUNDLE_DIR.
set(_BRINDLEMOOR_COMPONENT_DIR ${CMAKE_CURRENT_LIST_DIR})

function(brindlemoor_add_component target)
  cmake_parse_arguments(ARG ""
    "NAME;BUNDLE_ID;SUBTYPE;MANUFACTURER;VERSION;ENTRY;VIEW_ENTRY;COMPONENT_NAME"
    "SOURCES;LIBS;RESOURCES;EXTRA_EXPORTS" ${ARGN})
  foreach(req NAME BUNDLE_ID SUBTYPE MANUFACTURER VERSION ENTRY VIEW_ENTRY SOURCES)
    if(NOT ARG_${req})
      message(FATAL_ERROR "brindlemoor_add_component(${target}): ${req} is required")
    endif()
  endforeach()
  foreach(code SUBTYPE MANUFACTURER)
    string(LENGTH "${ARG_${code}}" len)
    if(NOT len EQUAL 4)
      message(FATAL_ERROR "brindlemoor_add_component(${target}): ${code} must have four characters")
    endif()
  endforeach()
  if(NOT ARG_VERSION MATCHES "^[0-9]+$")
    message(FATAL_ERROR "brindlemoor_add_component(${target}): VERSION must be a whole number")
  endif()
  if(NOT ARG_COMPONENT_NAME)
    set(ARG_COMPONENT_NAME "${ARG_NAME}")
  endif()

  set(bundle ${CMAKE_CURRENT_BINARY_DIR}/${ARG_NAME}.component)
  set(executable ${ARG_NAME}.so)

  # Registration read by hosts.
  set(BUNDLE_ID ${ARG_BUNDLE_ID})
  set(BUNDLE_NAME ${ARG_NAME})
  set(BUNDLE_EXECUTABLE ${executable})
  set(COMPONENT_NAME ${ARG_COMPONENT_NAME})
  set(COMPONENT_SUBTYPE ${ARG_SUBTYPE})
  set(COMPONENT_MANUFACTURER ${ARG_MANUFACTURER})
  set(COMPONENT_VERSION ${ARG_VERSION})
  set(COMPONENT_ENTRY ${ARG_ENTRY})
  set(COMPONENT_VIEW_ENTRY ${ARG_VIEW_ENTRY})
  configure_file(${_BRINDLEMOOR_COMPONENT_DIR}/BrindlemoorComponent.Info.plist.in
                 ${bundle}/Contents/Info.plist @ONLY)

  # Only the entry points leave the library.
  set(exports ${ARG_ENTRY} ${ARG_VIEW_ENTRY} ${ARG_EXTRA_EXPORTS})
  set(map ${CMAKE_CURRENT_BINARY_DIR}/${target}.exports.map)
  list(JOIN exports "; " export_list)
  file(WRITE ${map} "{\n  global: ${export_list};\n  local: *;\n};\n")

  add_library(${target} MODULE ${ARG_SOURCES})
  target_link_libraries(${target} PRIVATE ${ARG_LIBS})
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_options(${target} PRIVATE "-Wl,--version-script=${map}")
  if(NOT BRINDLEMOOR_SANITIZE)
    target_link_options(${target} PRIVATE "-Wl,-z,defs")
  endif()
  set_target_properties(${target} PROPERTIES
    PREFIX "" OUTPUT_NAME ${ARG_NAME} SUFFIX ".so"
    LIBRARY_OUTPUT_DIRECTORY ${bundle}/Contents/Linux
    LINK_DEPENDS ${map}
    BRINDLEMOOR_BUNDLE_DIR ${bundle})

  list(JOIN exports ";" expected)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -DLIB=$<TARGET_FILE:${target}> "-DEXPECTED=${expected}" -DNM=${CMAKE_NM}
            -P ${_BRINDLEMOOR_COMPONENT_DIR}/CheckComponentExports.cmake
    VERBATIM)

  # Resources, flat, by file name.
  set(copies)
  foreach(res ${ARG_RESOURCES})
    get_filename_component(src ${res} ABSOLUTE)
    get_filename_component(name ${res} NAME)
    set(dst ${bundle}/Contents/Resources/${name})
    add_custom_command(OUTPUT ${dst}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${bundle}/Contents/Resources
      COMMAND ${CMAKE_COMMAND} -E copy_if_different ${src} ${dst}
      DEPENDS ${src} VERBATIM)
    list(APPEND copies ${dst})
  endforeach()
  if(copies)
    add_custom_target(${target}_resources ALL DEPENDS ${copies})
    add_dependencies(${target} ${target}_resources)
  endif()
endfunction()
