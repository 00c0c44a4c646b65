# Sanitizer builds. TORVIK_SANITIZE=address instruments everything with AddressSanitizer and UndefinedBehaviorSanitizer,
# TORVIK_SANITIZE=thread with ThreadSanitizer. TORVIK_FUZZ=ON (clang, with address) adds the libFuzzer coverage hooks
# and the harnesses under fuzz/. Configure such a build in its own directory with clang, for example
#   cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
#         -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 -DTORVIK_SANITIZE=address -DTORVIK_FUZZ=ON

set(TORVIK_SANITIZE "" CACHE STRING "Sanitizer build: address (with undefined behaviour), thread, or empty for none")
set_property(CACHE TORVIK_SANITIZE PROPERTY STRINGS "" address thread)
option(TORVIK_FUZZ "Build the libFuzzer harnesses under fuzz/ (clang and TORVIK_SANITIZE=address)" OFF)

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

# -O1 keeps the instrumented build and its runs quick while leaving the stack traces readable; line tables are all
# the reports need. The optimisation JUCE's recommended flags add for Release is kept out by building RelWithDebInfo.
set(CMAKE_C_FLAGS_RELWITHDEBINFO "-O1 -gline-tables-only" CACHE STRING "" FORCE)
set(CMAKE_CXX_FLAGS_RELWITHDEBINFO "-O1 -gline-tables-only" CACHE STRING "" FORCE)

add_compile_options(${TORVIK_SANITIZER_FLAGS} -fno-omit-frame-pointer)
add_link_options(${TORVIK_SANITIZER_FLAGS})

if(TORVIK_FUZZ)
    if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang" OR NOT TORVIK_SANITIZE STREQUAL "address")
        message(FATAL_ERROR "TORVIK_FUZZ needs clang and TORVIK_SANITIZE=address")
    endif()
    # Every object gets the coverage hooks libFuzzer steers by; only the harnesses link its driver (fuzz/).
    add_compile_options(-fsanitize=fuzzer-no-link)
endif()
