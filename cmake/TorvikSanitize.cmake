# Sanitizer builds. TORVIK_SANITIZE=address instruments everything with AddressSanitizer and UndefinedBehaviorSanitizer,
# TORVIK_SANITIZE=thread with ThreadSanitizer. TORVIK_FUZZ=ON (clang, with address) adds the libFuzzer coverage hooks
# and the harnesses under fuzz/. Configure such a build in its own directory with clang, for example
#   cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
#         -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 -DTORVIK_SANITIZE=address -DTORVIK_FUZZ=ON

set(TORVIK_SANITIZE "" CACHE STRING "Sanitizer build: address (with undefined behaviour), thread, or empty for none")
set_property(CACHE TORVIK_SANITIZE PROPERTY STRINGS "" address thread)
option(TORVIK_FUZZ "Build the libFuzzer harnesses under fuzz/ (clang and TORVIK_SANITIZE=address)" OFF)

# torvik_sanitize_framework(<target>): a target that compiles the framework's modules keeps them at -O1 in a
# sanitizer build, and, under AddressSanitizer, without the undefined-behaviour sanitizer. Its checks made up some two
# fifths of the modules' instrumented compile (the graphics module: 48 s with them, 28 s without), the largest part
# of the AddressSanitizer build, which CI waits for. Every check stays on our own code, and on the framework's inline
# code that ours compiles (its headers); the modules' memory stays under AddressSanitizer.
function(torvik_sanitize_framework target)
    if(TORVIK_SANITIZE STREQUAL "")
        return()
    endif()
    target_compile_options(${target} PRIVATE -O1)
    if(TORVIK_SANITIZE STREQUAL "address")
        target_compile_options(${target} PRIVATE -fno-sanitize=undefined)
    endif()
endfunction()

# torvik_without_fuzz_coverage(<target>...): in a fuzz build, these targets' code goes without the coverage hooks: code
# that reads no outside input, where the hooks (a counter at every branch, a call at every integer comparison) would
# steer no harness and only slow the instrumented tests.
function(torvik_without_fuzz_coverage)
    if(NOT TORVIK_FUZZ)
        return()
    endif()
    foreach(target IN LISTS ARGN)
        target_compile_options(${target} PRIVATE -fno-sanitize=fuzzer-no-link)
    endforeach()
endfunction()

if(TORVIK_SANITIZE STREQUAL "")
    if(TORVIK_FUZZ)
        message(FATAL_ERROR "TORVIK_FUZZ needs TORVIK_SANITIZE=address")
    endif()
    return()
endif()

if(NOT TORVIK_SANITIZE MATCHES "^(address|thread)$")
    message(FATAL_ERROR "TORVIK_SANITIZE must be address or thread, not '${TORVIK_SANITIZE}'")
endif()

if(TORVIK_SANITIZE STREQUAL "address")
    set(TORVIK_SANITIZER_FLAGS -fsanitize=address,undefined)
else()
    set(TORVIK_SANITIZER_FLAGS -fsanitize=thread)
endif()

# Our code is compiled at -O2: the tests spend most of their instrumented time in the engine's loops, which run a fifth
# faster than at -O1 and leave the stack traces as readable. The framework's modules, where the compile time goes and
# the tests spend little, stay at -O1 (torvik_sanitize_framework below). Line tables are all the reports need. The
# optimisation JUCE's recommended flags add for Release is kept out by building RelWithDebInfo.
set(CMAKE_C_FLAGS_RELWITHDEBINFO "-O2 -gline-tables-only" CACHE STRING "" FORCE)
set(CMAKE_CXX_FLAGS_RELWITHDEBINFO "-O2 -gline-tables-only" CACHE STRING "" FORCE)

add_compile_options(${TORVIK_SANITIZER_FLAGS} -fno-omit-frame-pointer)
add_link_options(${TORVIK_SANITIZER_FLAGS})
# LLVM's linker: the instrumented programs carry line tables, and the system linker took three times as long over them.
add_link_options(-fuse-ld=lld)

if(TORVIK_FUZZ)
    if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang" OR NOT TORVIK_SANITIZE STREQUAL "address")
        message(FATAL_ERROR "TORVIK_FUZZ needs clang and TORVIK_SANITIZE=address")
    endif()
    # The coverage hooks libFuzzer steers by go into every object but those torvik_without_fuzz_coverage names; only
    # the harnesses link its driver (fuzz/).
    add_compile_options(-fsanitize=fuzzer-no-link)
endif()
