# Build helpers shared by every folder of the project.

find_package(Threads REQUIRED)

# ccache keys objects by paths relative to the project root, so a fresh clone in another folder
# (CI clones anew for every run) reuses what an earlier build compiled. The one file that prints
# the build time is recompiled each time: ccache does not cache a file using __DATE__/__TIME__.
# The cache may grow to 20 GB: the test, fuzz and release builds together pass the default 5 GB.
find_program(MORAVEL_CCACHE ccache)
if(MORAVEL_CCACHE)
    set(launcher ${CMAKE_COMMAND} -E env CCACHE_BASEDIR=${PROJECT_SOURCE_DIR} CCACHE_NOHASHDIR=1 CCACHE_MAXSIZE=20G ${MORAVEL_CCACHE})
    set(CMAKE_C_COMPILER_LAUNCHER ${launcher})
    set(CMAKE_CXX_COMPILER_LAUNCHER ${launcher})
    # The test programs' compilations use a precompiled header, which ccache caches only when it
    # may ignore the header's macros and time stamps; no test uses __DATE__ or __TIME__.
    set(MORAVEL_TEST_LAUNCHER ${CMAKE_COMMAND} -E env CCACHE_BASEDIR=${PROJECT_SOURCE_DIR} CCACHE_NOHASHDIR=1
        CCACHE_MAXSIZE=20G CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
        ${MORAVEL_CCACHE})
endif()

set(MORAVEL_WARNINGS -Wall -Wextra)
if(MORAVEL_WERROR)
    list(APPEND MORAVEL_WARNINGS -Werror)
endif()

if(MORAVEL_SANITIZE AND MORAVEL_THREAD_SANITIZE)
    message(FATAL_ERROR "AddressSanitizer and ThreadSanitizer need separate builds")
endif()
if(MORAVEL_THREAD_SANITIZE)
    add_compile_options(-fsanitize=thread -fno-omit-frame-pointer -O1 -g1)
    add_link_options(-fsanitize=thread)
endif()
# Sanitised builds optimise for debugging (-Og) and keep line tables only (-g1), enough for the
# sanitizers' reports: they compile in about 60 % of the time of -O1 with full debug information.
if(MORAVEL_SANITIZE)
    add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined
                        -fno-omit-frame-pointer -Og -g1)
    add_link_options(-fsanitize=address,undefined)
endif()

# The test programs are compiled without optimisation; the libraries they test keep theirs. A
# test's own code is thin (fixtures and calls into the libraries) while GoogleTest's assertions
# make a lot of it: unoptimised it compiles in about 70 % of the time, and the sanitizers check it
# all the same. They carry no debug information either (about a sixth less compile time): an
# assertion names its file and line by itself, and a sanitizer's report names a test's functions by
# their symbols, with the libraries' frames keeping their lines.
set(MORAVEL_TEST_OPTIONS ${MORAVEL_WARNINGS} -O0 -g0)
# In a unity build a test file's fixture in its anonymous namespace is no longer the main file's,
# and GCC then warns on every test of it: the warning is meant for headers included into several
# files, which a batch is not.
if(MORAVEL_UNITY)
    list(APPEND MORAVEL_TEST_OPTIONS -Wno-subobject-linkage)
endif()

set(MORAVEL_LIBRARIES "" CACHE INTERNAL "")
set(MORAVEL_UNITY_BATCH 8 CACHE STRING "Source files a batch of a unity build holds at most")
set(MORAVEL_TEST_UNITY_BATCH 8 CACHE STRING "Test files a batch of a test program's unity build holds at most")
# Files that give a file-local name (constant, helper, static object) that another file of their
# library gives too, that give a class a member of a file-local type, or that switch the instruction
# set (the spans): a unity build compiles them on their own. A batch that fails with a
# redefinition, an ambiguous call or a warning of the compiler's names the next one.
set(MORAVEL_UNITY_ALONE
    engine/graphics/software/Sse2Spans.cpp
    engine/graphics/software/Avx2Spans.cpp
    engine/graphics/software/Avx512Spans.cpp
    platform/directx/DirectInput.cpp
    engine/core/TriMeshRefine.cpp
    engine/scene/CurveLists.cpp
    engine/sprites/TextRendererWrap.cpp
    particles/ZeltRender.cpp
    platform/wgl/Wgl.cpp
    platform/windows/DisplayModes.cpp
    placesdk/PlaceLayer.cpp
    placesdk/modifiers/MeshMorphModifier.cpp
    placesdk/modifiers/SplineHighlightModifier.cpp
    placesdk/modifiers/SplineNoiseModifier.cpp
    game/field/GameStateHud.cpp
    game/screens/PartGameDraw.cpp
    game/screens/PartGameUpdate.cpp
    game/screens/PartHistory.cpp
    game/screens/PartMainMenu.cpp
    # The test programs' files that give a fixture, helper or type a name that another file of their
    # program gives too, or that another file's names make ambiguous.
    tests/engine/scene/KeyFramerTests.cpp
    tests/engine/images/PNGTests.cpp
    tests/engine/images/PVRTCTests.cpp
    tests/engine/graphics/opengl/SharedDriverStepsTests.cpp
    tests/engine/graphics/opengl/TextureTests.cpp
    tests/placesdk/CustomPropertyValuesTests.cpp
    tests/placesdk/modifiers/SplineRayModifierTests.cpp
    tests/particles/ZeltFileTests.cpp
    tests/particles/ZeltMotionTests.cpp
    tests/particles/ZeltParticleLibraryTests.cpp
    tests/particles/ZeltRenderTests.cpp
    tests/particles/ZeltTextureTests.cpp
    tests/particles/ZeltVertexBufferAdaptorTests.cpp
    tests/engine/controls/ListTests.cpp
    tests/engine/app/DriverChoiceTests.cpp
    tests/game/screens/LevelDlgTests.cpp
    tests/game/screens/LoadingScreenTests.cpp
    tests/game/screens/MessageDlgTests.cpp
    tests/game/screens/PartGameFlowTests.cpp
    tests/tools/DataSetRunTests.cpp
    tests/tools/DataSetTests.cpp
    tests/e2e/FlowHarness.cpp)

# moravel_unity_batches(<target> <sources variable> [<batch size>])
# Replaces the list of sources by batches of at most <batch size> (default MORAVEL_UNITY_BATCH) of
# them, each a generated file that includes its sources by their path below the project root (so
# that the compiler cache finds a batch compiled in another clone of the project), and the files of
# MORAVEL_UNITY_ALONE.
function(moravel_unity_batches target variable)
    set(size ${MORAVEL_UNITY_BATCH})
    if(ARGC GREATER 2)
        set(size ${ARGV2})
    endif()
    set(alone "")
    set(batched "")
    foreach(file ${${variable}})
        file(RELATIVE_PATH name ${PROJECT_SOURCE_DIR} ${file})
        if(name IN_LIST MORAVEL_UNITY_ALONE)
            list(APPEND alone ${file})
        else()
            list(APPEND batched ${name})
        endif()
    endforeach()
    set(result ${alone})
    set(index 0)
    list(LENGTH batched left)
    while(left GREATER 0)
        if(left GREATER size)
            list(SUBLIST batched 0 ${size} batch)
            list(SUBLIST batched ${size} -1 batched)
        else()
            set(batch ${batched})
            set(batched "")
        endif()
        set(content "// Generated: the files of one batch of ${target}, compiled as one.\n")
        foreach(name ${batch})
            string(APPEND content "#include \"${name}\"\n")
        endforeach()
        set(unit ${CMAKE_BINARY_DIR}/unity/${target}_${index}.cpp)
        file(CONFIGURE OUTPUT ${unit} CONTENT "${content}")
        list(APPEND result ${unit})
        math(EXPR index "${index} + 1")
        list(LENGTH batched left)
    endwhile()
    set(${variable} ${result} PARENT_SCOPE)
endfunction()

# moravel_library(<target> <folder> [FOLDERS more...] [STATIC] [DEPS targets...] [LIBS libraries...])
# Builds every .cpp of <folder> and of the further FOLDERS (not their sub-folders) into one shared
# library. Each folder is a target of its own, except the platform's folders, which make one (see
# CMakeLists.txt); every folder still gets a test program of its own.
function(moravel_library target folder)
    cmake_parse_arguments(ARG "STATIC" "" "FOLDERS;DEPS;LIBS" ${ARGN})
    set(folders ${folder} ${ARG_FOLDERS})
    set(sources "")
    foreach(f ${folders})
        file(GLOB found CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${f}/*.cpp)
        list(APPEND sources ${found})
    endforeach()
    if(NOT sources)
        return() # no code yet
    endif()
    foreach(dep ${ARG_DEPS})
        if(NOT TARGET ${dep})
            message(FATAL_ERROR "${target} needs ${dep}, which has no code yet")
        endif()
    endforeach()
    # The builds of test.sh and tools/fuzz.sh compile the libraries in batches: each header is
    # parsed once a batch instead of once a file.
    if(MORAVEL_UNITY)
        moravel_unity_batches(${target} sources)
    endif()
    if(ARG_STATIC)
        add_library(${target} STATIC ${sources})
    else()
        add_library(${target} SHARED ${sources})
    endif()
    target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
    # Calls inside a library bind locally instead of through the symbol table: the compiler's for
    # the library's own functions, the linker's for the inline functions and template instances
    # every library holds a copy of, so that starting the program looks up far fewer symbols.
    # Functions only: data (static locals of inline functions, type information) stays one object
    # in the process.
    target_compile_options(${target} PRIVATE ${MORAVEL_WARNINGS} -fno-semantic-interposition)
    if(NOT ARG_STATIC)
        target_link_options(${target} PRIVATE -Wl,-Bsymbolic-functions)
    endif()
    target_link_libraries(${target} PUBLIC ${ARG_DEPS} ${ARG_LIBS})
    set_target_properties(${target} PROPERTIES MORAVEL_FOLDERS "${folders}")
    set(MORAVEL_LIBRARIES ${MORAVEL_LIBRARIES} ${target} CACHE INTERNAL "")
endfunction()

# One test executable per source folder mirrored under tests/ (tests/engine/core ->
# test_engine_core), linked with the library that holds the folder. Doubles and fixtures sit in
# the same test folder.
function(moravel_tests)
    find_package(GTest REQUIRED)
    # GoogleTest's header, parsed once for every test program: an object library of no code makes
    # the precompiled header with the test programs' flags (position-independent executables, our
    # warnings) and every test program reuses it. More standard headers in it make it larger to
    # load than they save.
    set(holder ${CMAKE_BINARY_DIR}/generated/test_pch.cpp)
    file(CONFIGURE OUTPUT ${holder} CONTENT "// Holds the test programs' precompiled header.\n")
    add_library(test_pch OBJECT ${holder})
    set_target_properties(test_pch PROPERTIES POSITION_INDEPENDENT_CODE OFF)
    target_compile_options(test_pch PRIVATE ${MORAVEL_TEST_OPTIONS} -fPIE)
    target_link_libraries(test_pch PRIVATE GTest::gtest)
    target_precompile_headers(test_pch PRIVATE <gtest/gtest.h>)
    if(MORAVEL_TEST_LAUNCHER)
        set_target_properties(test_pch PROPERTIES CXX_COMPILER_LAUNCHER "${MORAVEL_TEST_LAUNCHER}")
    endif()
    foreach(target ${MORAVEL_LIBRARIES})
        get_target_property(folders ${target} MORAVEL_FOLDERS)
        foreach(folder ${folders})
            file(GLOB sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/${folder}/*.cpp)
            if(NOT sources)
                continue()
            endif()
            string(REPLACE "/" "_" name ${folder})
            if(MORAVEL_UNITY)
                moravel_unity_batches(test_${name} sources ${MORAVEL_TEST_UNITY_BATCH})
            endif()
            add_executable(test_${name} ${sources})
            target_compile_options(test_${name} PRIVATE ${MORAVEL_TEST_OPTIONS})
            target_include_directories(test_${name} PRIVATE ${PROJECT_SOURCE_DIR})
            target_link_libraries(test_${name} PRIVATE ${target} GTest::gtest GTest::gmock GTest::gtest_main)
            target_precompile_headers(test_${name} REUSE_FROM test_pch)
            if(MORAVEL_TEST_LAUNCHER)
                set_target_properties(test_${name} PROPERTIES CXX_COMPILER_LAUNCHER "${MORAVEL_TEST_LAUNCHER}")
            endif()
            add_test(NAME ${name} COMMAND test_${name} --gtest_brief=1
                     WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
            # The time-out only stops a program that hangs: the longest (the images' and the
            # OpenGL driver's, under the sanitizers) take a minute or two on an idle machine and
            # more than seven beside a full parallel run on a busy one, above test.sh's default.
            set_tests_properties(${name} PROPERTIES TIMEOUT 2000
                ENVIRONMENT "MORAVEL_TEST_BINARY_DIR=${CMAKE_BINARY_DIR};MORAVEL_SOURCE_DIR=${PROJECT_SOURCE_DIR}")
        endforeach()
    endforeach()
endfunction()
