# Applies one of the patches under cmake/patches/ to a scratch copy of framework files at configure time.

# torvik_apply_patch(<patch> <folder> <what>): applies the patch (made with -p1 paths) inside folder; a patch that no
# longer applies (the installed framework changed) stops the configure, naming what it was made for: the fault it
# mends must then be looked at again, not built around.
function(torvik_apply_patch patch folder what)
    find_program(TORVIK_PATCH_PROGRAM patch)
    if(NOT TORVIK_PATCH_PROGRAM)
        message(FATAL_ERROR "The program 'patch' is needed to build ${what} (scripts/install-deps.sh).")
    endif()
    execute_process(
        COMMAND "${TORVIK_PATCH_PROGRAM}" --batch --forward --fuzz=0 --no-backup-if-mismatch -p1
                -d "${folder}" -i "${patch}"
        RESULT_VARIABLE result
        OUTPUT_VARIABLE output
        ERROR_VARIABLE output)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "The patch ${patch} does not apply to ${what}; the installed JUCE is not the one it was "
                            "made for.\n${output}")
    endif()
endfunction()
