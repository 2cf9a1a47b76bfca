# One static library per source folder, made of every .cpp directly inside it.
# A folder with no sources yet gives an interface library, so that targets can
# already name it.
function(tvk_folder_library name)
  cmake_parse_arguments(ARG "" "" "DEPENDS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp
                                      ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
  if(sources)
    add_library(${name} STATIC ${sources})
    target_link_libraries(${name} PUBLIC ${ARG_DEPENDS})
  else()
    add_library(${name} INTERFACE)
    target_link_libraries(${name} INTERFACE ${ARG_DEPENDS})
  endif()
endfunction()

# One GoogleTest executable per test folder, made of every .cpp inside it.
function(tvk_folder_tests name)
  cmake_parse_arguments(ARG "" "" "DEPENDS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${ARG_DEPENDS} tvk_test_main GTest::gtest)
  # The test main sets the headless SDL drivers before any test runs.
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300)
endfunction()

# The executables defined in the directory and every directory below it.
function(tvk_executables_below directory out)
  get_property(targets DIRECTORY ${directory} PROPERTY BUILDSYSTEM_TARGETS)
  set(executables)
  foreach(target ${targets})
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "EXECUTABLE")
      list(APPEND executables ${target})
    endif()
  endforeach()
  get_property(subdirectories DIRECTORY ${directory} PROPERTY SUBDIRECTORIES)
  foreach(subdirectory ${subdirectories})
    tvk_executables_below(${subdirectory} below)
    list(APPEND executables ${below})
  endforeach()
  set(${out} ${executables} PARENT_SCOPE)
endfunction()

# Links the object library's objects into every executable defined so far:
# for what a kind of build gives every program it makes. A static library
# would not do: the linker takes a member of one only for a symbol still
# missing, and these define symbols the runtime has already (weak ones).
function(tvk_link_into_every_executable library)
  tvk_executables_below(${CMAKE_SOURCE_DIR} executables)
  foreach(target ${executables})
    target_sources(${target} PRIVATE $<TARGET_OBJECTS:${library}>)
  endforeach()
endfunction()
