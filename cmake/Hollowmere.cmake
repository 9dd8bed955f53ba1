# Helpers shared by every CMakeLists of the project.

function(hm_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra)
    # The fuzz build uses clang, whose warnings differ from g++'s: there they stay warnings.
    if(HM_WERROR AND NOT HM_FUZZ)
        target_compile_options(${target} PRIVATE -Werror)
    endif()
    # g++ 12 at -O3 reports overlapping copies inside libstdc++'s own string concatenation that
    # cannot happen (its bug 105651); only that compiler is told to keep quiet about them.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_GREATER_EQUAL 12
       AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
        target_compile_options(${target} PRIVATE -Wno-restrict)
    endif()
endfunction()

if(HM_SANITIZE)
    add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    # Line tables are all the sanitizers' reports need; full debug information made each test
    # build several times larger.
    add_compile_options(-g1)
    add_link_options(-fsanitize=address,undefined)
    # Every test program links most of the game statically; a position-dependent link drops the
    # dynamic relocations, a quarter of each program. (The line tables stay uncompressed: the
    # crash reporter's map reads them as they are.)
    string(APPEND CMAKE_EXE_LINKER_FLAGS " -no-pie")
endif()

# Some three hundred test programs each link most of the game: where lld is installed it links
# them several times faster than the default linker.
include(CheckLinkerFlag)
check_linker_flag(CXX -fuse-ld=lld HM_HAVE_LLD)
if(HM_HAVE_LLD)
    add_link_options(-fuse-ld=lld)
endif()

# hm_area(TARGET FOLDER LINKS libs...): one library from every .cpp under FOLDER, tests/ excluded
# (and fuzz/, and the stand-in shared libraries that have their own CMakeLists).
function(hm_area target folder)
    cmake_parse_arguments(ARG "" "" "LINKS" ${ARGN})
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${folder}/*.cpp ${CMAKE_SOURCE_DIR}/${folder}/*.c)
    list(FILTER sources EXCLUDE REGEX "/tests/")
    list(FILTER sources EXCLUDE REGEX "/fuzz/")
    list(FILTER sources EXCLUDE REGEX "/j2kcodec/")
    list(FILTER sources EXCLUDE REGEX "/musiclibs/")
    list(FILTER sources EXCLUDE REGEX "/crashreport/reporter/")
    if(sources)
        add_library(${target} STATIC ${sources})
        target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR})
        target_link_libraries(${target} PUBLIC ${ARG_LINKS})
        hm_warnings(${target})
    else()
        add_library(${target} INTERFACE)
        target_include_directories(${target} INTERFACE ${CMAKE_SOURCE_DIR})
        target_link_libraries(${target} INTERFACE ${ARG_LINKS})
    endif()
endfunction()

# Two static libraries that call each other: link each to the other.
function(hm_link_cycle a b)
    get_target_property(type_a ${a} TYPE)
    get_target_property(type_b ${b} TYPE)
    if(type_a STREQUAL "STATIC_LIBRARY" AND type_b STREQUAL "STATIC_LIBRARY")
        target_link_libraries(${a} PUBLIC ${b})
        set_property(TARGET ${a} APPEND PROPERTY LINK_INTERFACE_MULTIPLICITY 6)
    endif()
endfunction()

# hm_area_tests(FOLDER libs...): every .cpp in a tests/ folder under FOLDER is one GoogleTest
# program, registered with CTest under its area and file name. Tests run headless, from the
# build folder, with the user folders pointed at a scratch folder by the test environment, and
# in a shuffled order, so that a test that leans on another's leftovers fails; the program
# prints the seed (GTEST_RANDOM_SEED repeats an order). SUPPORT names further folders whose
# tests/support sources the programs share (a lower area's running game, say).
# The headless test programs that start the game itself, in a folder of its own, again and again.
set(HM_GAME_RUN_TESTS GameFatalStopTests GameFilesCutShortTests UserFilesAtStartTests)

function(hm_area_tests folder)
    cmake_parse_arguments(PARSE_ARGV 1 HM_TESTS "" "" "SUPPORT")
    file(GLOB_RECURSE tests CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${folder}/*/tests/*.cpp
         ${CMAKE_SOURCE_DIR}/${folder}/tests/*.cpp)
    list(FILTER tests EXCLUDE REGEX "/tests/support/")
    list(FILTER tests EXCLUDE REGEX "/tests/programs/")
    file(GLOB_RECURSE support CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${folder}/*/tests/support/*.cpp
         ${CMAKE_SOURCE_DIR}/${folder}/tests/support/*.cpp)
    foreach(extra ${HM_TESTS_SUPPORT})
        file(GLOB extra_support CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${extra}/tests/support/*.cpp)
        list(APPEND support ${extra_support})
    endforeach()
    foreach(test ${tests})
        get_filename_component(name ${test} NAME_WE)
        file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR} ${test})
        get_filename_component(dir ${rel} DIRECTORY)
        string(REPLACE "/tests" "" area_dir ${dir})
        string(REPLACE "/" "_" area_name ${area_dir})
        set(exe test_${area_name}_${name})
        add_executable(${exe} ${test} ${support})
        target_link_libraries(${exe} PRIVATE ${HM_TESTS_UNPARSED_ARGUMENTS} hm_testsupport GTest::gtest GTest::gmock)
        hm_warnings(${exe})
        # A test file's own code is set-up and checks: optimised for debugging, it compiles in
        # about half the time, while the code under test keeps the build's optimisation.
        if(NOT CMAKE_BUILD_TYPE STREQUAL "Debug")
            target_compile_options(${exe} PRIVATE -Og)
        endif()
        target_compile_definitions(${exe} PRIVATE HM_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
                                   HM_BINARY_DIR="${CMAKE_BINARY_DIR}")
        # The programs on a virtual X display, and those that start the whole game headless,
        # run in real time (the game's logos and loading go by the real clock); the others run
        # on hand-driven clocks and give way to them on a loaded machine, at a lower priority.
        # A real-time program starved on a loaded machine is given longer.
        set(timeout 300)
        if(name IN_LIST HM_GAME_RUN_TESTS)
            set(timeout 600)
        endif()
        if(name MATCHES "^Xvfb" OR name IN_LIST HM_GAME_RUN_TESTS)
            add_test(NAME ${area_name}/${name} COMMAND ${exe} --gtest_shuffle WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
        else()
            add_test(NAME ${area_name}/${name} COMMAND nice -n 10 $<TARGET_FILE:${exe}> --gtest_shuffle
                     WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
        endif()
        set_tests_properties(${area_name}/${name} PROPERTIES
            ENVIRONMENT "SDL_VIDEODRIVER=dummy;SDL_AUDIODRIVER=dummy;HM_HEADLESS=1"
            TIMEOUT ${timeout})
        # The programs on a virtual X display run in real time: ./test.sh gives them, and only
        # them, a second run when they fail, and lists them when they needed it.
        if(name MATCHES "^Xvfb")
            set_tests_properties(${area_name}/${name} PROPERTIES LABELS xvfb)
        endif()
    endforeach()
endfunction()

# hm_write_map_file(TARGET): after each link, the program's map file is written beside it
# (TARGET.map, with its build id), where the crash reporter reads symbols and source lines.
function(hm_write_map_file target)
    target_link_options(${target} PRIVATE -Wl,--build-id)
    add_dependencies(${target} hm-mapfile)
    add_custom_command(TARGET ${target} POST_BUILD
        COMMAND hm-mapfile $<TARGET_FILE:${target}> $<TARGET_FILE:${target}>.map
        VERBATIM)
endfunction()

# hm_xvfb_test(NAME LANE lane [TIMEOUT seconds] [COST seconds] [PROGRAM target FILTER cases]): a
# test program (registered by hm_area_tests) that starts the built game on its own virtual
# display. It waits for the game's program, and takes its turn on its lane so that no two such
# programs on one lane share the machine. With PROGRAM, NAME is a test of its own that runs the
# cases FILTER picks out of that program, so that a program of several long cases is spread over
# several lanes. COST is about what it takes in the sanitizer build: CTest starts the costly tests
# first, so that a long one does not start last and hold up the end of a fresh run.
function(hm_xvfb_test name)
    cmake_parse_arguments(PARSE_ARGV 1 HM_XVFB "" "LANE;TIMEOUT;COST;PROGRAM;FILTER" "")
    if(HM_XVFB_PROGRAM)
        add_test(NAME ${name} COMMAND ${HM_XVFB_PROGRAM} --gtest_shuffle WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
        set_tests_properties(${name} PROPERTIES TIMEOUT 300 ENVIRONMENT
            "SDL_VIDEODRIVER=dummy;SDL_AUDIODRIVER=dummy;HM_HEADLESS=1;GTEST_FILTER=${HM_XVFB_FILTER}")
        set(target ${HM_XVFB_PROGRAM})
    else()
        string(REPLACE "/" "_" target "test_${name}")
        if(HM_XVFB_FILTER)
            set_tests_properties(${name} PROPERTIES ENVIRONMENT_MODIFICATION
                                 "GTEST_FILTER=set:${HM_XVFB_FILTER}")
        endif()
    endif()
    if(TARGET ${target})
        add_dependencies(${target} hollowmere)
    endif()
    set_tests_properties(${name} PROPERTIES RESOURCE_LOCK xvfb-${HM_XVFB_LANE} LABELS xvfb)
    if(HM_XVFB_TIMEOUT)
        set_tests_properties(${name} PROPERTIES TIMEOUT ${HM_XVFB_TIMEOUT})
    endif()
    if(HM_XVFB_COST)
        set_tests_properties(${name} PROPERTIES COST ${HM_XVFB_COST})
    endif()
endfunction()
