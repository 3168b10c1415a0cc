# Build helpers shared by every folder of the project.

find_package(Threads REQUIRED)

find_program(MORAVEL_CCACHE ccache)
if(MORAVEL_CCACHE)
    set(CMAKE_C_COMPILER_LAUNCHER ${MORAVEL_CCACHE})
    set(CMAKE_CXX_COMPILER_LAUNCHER ${MORAVEL_CCACHE})
endif()

set(MORAVEL_WARNINGS -Wall -Wextra)
if(MORAVEL_WERROR)
    list(APPEND MORAVEL_WARNINGS -Werror)
endif()

if(MORAVEL_SANITIZE)
    add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined
                        -fno-omit-frame-pointer -O1)
    add_link_options(-fsanitize=address,undefined)
endif()

set(MORAVEL_LIBRARIES "" CACHE INTERNAL "")

# moravel_library(<target> <folder> [STATIC] [DEPS targets...] [LIBS libraries...])
# Builds every .cpp of <folder> (not its sub-folders) into one shared library.
function(moravel_library target folder)
    cmake_parse_arguments(ARG "STATIC" "" "DEPS;LIBS" ${ARGN})
    file(GLOB sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${folder}/*.cpp)
    if(NOT sources)
        return() # the folder has no code yet
    endif()
    foreach(dep ${ARG_DEPS})
        if(NOT TARGET ${dep})
            message(FATAL_ERROR "${target} needs ${dep}, which has no code yet")
        endif()
    endforeach()
    if(ARG_STATIC)
        add_library(${target} STATIC ${sources})
    else()
        add_library(${target} SHARED ${sources})
    endif()
    target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
    # Calls inside a library bind locally instead of through the symbol table.
    target_compile_options(${target} PRIVATE ${MORAVEL_WARNINGS} -fno-semantic-interposition)
    target_link_libraries(${target} PUBLIC ${ARG_DEPS} ${ARG_LIBS})
    set_target_properties(${target} PROPERTIES MORAVEL_FOLDER ${folder})
    set(MORAVEL_LIBRARIES ${MORAVEL_LIBRARIES} ${target} CACHE INTERNAL "")
endfunction()

# One test executable per library whose folder has a mirror under tests/.
# Extra sources for a test executable (doubles, fixtures) sit in the same folder.
function(moravel_tests)
    find_package(GTest REQUIRED)
    foreach(target ${MORAVEL_LIBRARIES})
        get_target_property(folder ${target} MORAVEL_FOLDER)
        file(GLOB sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/${folder}/*.cpp)
        if(sources)
            add_executable(test_${target} ${sources})
            target_compile_options(test_${target} PRIVATE ${MORAVEL_WARNINGS})
            target_include_directories(test_${target} PRIVATE ${PROJECT_SOURCE_DIR})
            target_link_libraries(test_${target} PRIVATE ${target} GTest::gtest GTest::gmock GTest::gtest_main)
            add_test(NAME ${target} COMMAND test_${target} --gtest_brief=1
                     WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
            set_tests_properties(${target} PROPERTIES
                ENVIRONMENT "MORAVEL_TEST_BINARY_DIR=${CMAKE_BINARY_DIR};MORAVEL_SOURCE_DIR=${PROJECT_SOURCE_DIR}")
        endif()
    endforeach()
endfunction()
