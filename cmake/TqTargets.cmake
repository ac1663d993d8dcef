# Helpers shared by every folder's CMakeLists.txt.
#
# Headers are reached from the repository root (#include "platform/db/Database.h"); each target
# carries that include directory itself, so there is no global one. Which folder may include
# which is checked by the layering test (cmake/CheckLayers.cmake).

# tq_add_library(<target> [DEPS <libs...>] [PRIVATE_DEPS <libs...>])
# One static library per folder, made of the .cpp and .h files found directly in that folder.
# DEPS are the libraries whose headers this folder's headers include (PUBLIC); PRIVATE_DEPS are
# used by its sources only.
function(tq_add_library target)
    cmake_parse_arguments(ARG "" "" "DEPS;PRIVATE_DEPS" ${ARGN})
    file(GLOB _src CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h
                                     ${CMAKE_CURRENT_SOURCE_DIR}/*.qrc)
    set(_cpp ${_src})
    list(FILTER _cpp INCLUDE REGEX "\\.cpp$")
    if(NOT _cpp)
        # A folder that holds no code yet still offers its target to those who link it.
        add_library(${target} INTERFACE)
        target_include_directories(${target} INTERFACE ${CMAKE_SOURCE_DIR})
        target_link_libraries(${target} INTERFACE ${ARG_DEPS} ${ARG_PRIVATE_DEPS})
        return()
    endif()
    add_library(${target} STATIC ${_src})
    target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR})
    target_link_libraries(${target} PUBLIC ${ARG_DEPS})
    if(ARG_PRIVATE_DEPS)
        target_link_libraries(${target} PRIVATE ${ARG_PRIVATE_DEPS})
    endif()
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
    target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
    # Each test file parses the same GoogleTest, Qt and fixture headers, which cost far more than
    # its own code: the suite compiles as a few unity files of TQ_TEST_UNITY_BATCH tests each.
    # Helpers in a test file's anonymous namespace therefore need names of their own within the
    # suite's folder.
    if(TQ_UNITY_TESTS)
        set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${TQ_TEST_UNITY_BATCH})
        # GCC takes every included .cpp for a header and warns of fixtures in anonymous namespaces.
        target_compile_options(${name} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
    endif()
    # Every suite runs its tests each in a home of its own (tests/support/TestHome.h); the widget
    # suites bring that main with test_gui_main, the others get test_main.
    if(NOT "test_gui_main" IN_LIST ARG_DEPS)
        target_link_libraries(${name} PRIVATE test_main)
    endif()
    target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest Qt6::Test)
    # Qt's texts print as they read in failing tests: the suites' precompiled header holds the
    # printer (cmake/TqBuildSpeed.cmake); without one, every file of the suite is given it first.
    if(NOT TQ_PCH)
        target_compile_options(${name} PRIVATE -include ${CMAKE_SOURCE_DIR}/tests/support/QtPrinters.h)
    endif()
    add_test(NAME ${name} COMMAND ${name})
    # Until the main takes over, and for anything the suite starts, the home is one inside the
    # build folder, never the user's.
    set(_home ${CMAKE_BINARY_DIR}/test-home/${name})
    file(MAKE_DIRECTORY ${_home})
    set_tests_properties(${name} PROPERTIES
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;HOME=${_home};XDG_CONFIG_HOME=${_home}/.config;XDG_DATA_HOME=${_home}/.local/share;XDG_CACHE_HOME=${_home}/.cache;XDG_STATE_HOME=${_home}/.local/state;LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/tests/support/lsan.supp"
        TIMEOUT 300)
endfunction()

# Everything a target pulls in at link time: its own libraries and, recursively, what each of
# them passes on. Generator expressions other than $<LINK_ONLY:...> are left out.
function(tq_link_closure target out)
    set(_seen "")
    set(_todo "")
    get_target_property(_direct ${target} LINK_LIBRARIES)
    if(_direct)
        list(APPEND _todo ${_direct})
    endif()
    while(_todo)
        list(POP_FRONT _todo _lib)
        string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" _lib "${_lib}")
        if(_lib MATCHES "\\$<" OR _lib IN_LIST _seen)
            continue()
        endif()
        list(APPEND _seen ${_lib})
        if(TARGET ${_lib})
            get_target_property(_alias ${_lib} ALIASED_TARGET)
            set(_real ${_lib})
            if(_alias)
                set(_real ${_alias})
                list(APPEND _seen ${_alias})
            endif()
            get_target_property(_next ${_real} INTERFACE_LINK_LIBRARIES)
            if(_next)
                list(APPEND _todo ${_next})
            endif()
            get_target_property(_type ${_real} TYPE)
            if(_type STREQUAL "STATIC_LIBRARY")
                get_target_property(_own ${_real} LINK_LIBRARIES)
                if(_own)
                    list(APPEND _todo ${_own})
                endif()
            endif()
        endif()
    endwhile()
    set(${out} ${_seen} PARENT_SCOPE)
endfunction()

# tq_logic_targets(<out>)
# The targets that must build and run without windows, found from the folders of the order
# (cmake/Layers.cmake): every target of a folder's root and of its test folder tests/<folder>,
# except the window stand-ins, and the shared test support but for the widget suites' main.
function(tq_logic_targets out)
    set(_dirs ${CMAKE_SOURCE_DIR}/tests/support)
    foreach(dir IN LISTS TQ_LAYERS TQ_MODULES TQ_UPPER_MODULES)
        if(NOT dir IN_LIST TQ_WINDOW_STANDINS)
            list(APPEND _dirs ${CMAKE_SOURCE_DIR}/${dir} ${CMAKE_SOURCE_DIR}/tests/${dir})
        endif()
    endforeach()
    set(_targets "")
    foreach(d IN LISTS _dirs)
        if(EXISTS ${d}/CMakeLists.txt)
            get_property(_own DIRECTORY ${d} PROPERTY BUILDSYSTEM_TARGETS)
            list(APPEND _targets ${_own})
        endif()
    endforeach()
    list(REMOVE_ITEM _targets test_gui_main)
    set(${out} ${_targets} PARENT_SCOPE)
endfunction()

# tq_add_layering_test(TARGETS <logic targets...>)
# Writes the link closure of each logic target into the build tree and adds the ctest test
# "layering": it fails when one of them links Qt Widgets (or Gui) or when an include goes against
# the folder order (cmake/CheckLayers.cmake).
function(tq_add_layering_test)
    cmake_parse_arguments(ARG "" "" "TARGETS" ${ARGN})
    set(_report "")
    foreach(t IN LISTS ARG_TARGETS)
        if(TARGET ${t})
            tq_link_closure(${t} _closure)
            string(REPLACE ";" "," _closure "${_closure}")
            string(APPEND _report "${t}=${_closure}\n")
        endif()
    endforeach()
    file(WRITE ${CMAKE_BINARY_DIR}/layering/closures.txt "${_report}")
    add_test(NAME layering
             COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${CMAKE_SOURCE_DIR}
                     -DCLOSURES=${CMAKE_BINARY_DIR}/layering/closures.txt
                     -P ${CMAKE_SOURCE_DIR}/cmake/CheckLayers.cmake)
    # The check itself, over small trees that keep to an order or break it.
    add_test(NAME layering_check
             COMMAND ${CMAKE_COMMAND} -DCHECKER=${CMAKE_SOURCE_DIR}/cmake/CheckLayers.cmake
                     -DWORK_DIR=${CMAKE_BINARY_DIR}/layering/check
                     -P ${CMAKE_SOURCE_DIR}/tests/cmake/CheckLayersTest.cmake)
endfunction()
