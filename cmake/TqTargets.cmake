# Helpers shared by every folder's CMakeLists.txt.

# tq_add_library(<target> DEPS <libs...>)
# One static library per folder, made of the .cpp and .h files found directly in that folder.
function(tq_add_library target)
    cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
    file(GLOB _src CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h
                                     ${CMAKE_CURRENT_SOURCE_DIR}/*.qrc)
    set(_cpp ${_src})
    list(FILTER _cpp INCLUDE REGEX "\\.cpp$")
    if(NOT _cpp)
        # A folder that holds no code yet still offers its target to those who link it.
        add_library(${target} INTERFACE)
        target_link_libraries(${target} INTERFACE ${ARG_DEPS})
        return()
    endif()
    add_library(${target} STATIC ${_src})
    target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR})
    target_link_libraries(${target} PUBLIC ${ARG_DEPS})
endfunction()

# tq_add_test_suite(<name> DEPS <libs...>)
# One GoogleTest executable per tested folder, made of every .cpp in the current folder.
function(tq_add_test_suite name)
    cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
    file(GLOB _src CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
    set(_cpp ${_src})
    list(FILTER _cpp INCLUDE REGEX "\\.cpp$")
    if(NOT _cpp)
        return()
    endif()
    add_executable(${name} ${_src})
    # Every suite runs its tests each in a home of its own (tests/support/TestHome.h); the widget
    # suites bring that main with test_gui_main, the others get test_main.
    if(NOT "test_gui_main" IN_LIST ARG_DEPS)
        target_link_libraries(${name} PRIVATE test_main)
    endif()
    target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest Qt6::Test)
    add_test(NAME ${name} COMMAND ${name})
    # Until the main takes over, and for anything the suite starts, the home is one inside the
    # build folder, never the user's.
    set(_home ${CMAKE_BINARY_DIR}/test-home/${name})
    file(MAKE_DIRECTORY ${_home})
    set_tests_properties(${name} PROPERTIES
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;TQ_TEST_SOURCE_DIR=${CMAKE_SOURCE_DIR};HOME=${_home};XDG_CONFIG_HOME=${_home}/.config;XDG_DATA_HOME=${_home}/.local/share;XDG_CACHE_HOME=${_home}/.cache;XDG_STATE_HOME=${_home}/.local/state"
        TIMEOUT 300)
endfunction()
