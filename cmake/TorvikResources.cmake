# The data compiled into the module: the built-in weeks, the factory banks, the fonts and the provenance data.
# The order here is the order of the resource tables.

set(TORVIK_RESOURCE_FILES)
foreach(week RANGE 1 30)
    if(week LESS 10)
        set(week "0${week}")
    endif()
    list(APPEND TORVIK_RESOURCE_FILES "resources/weeks/primer-${week}.json")
endforeach()
list(APPEND TORVIK_RESOURCE_FILES
    resources/banks/factory-2.json
    resources/banks/factory-3.json
    resources/banks/factory.json
    resources/fonts/Inter-Regular.ttf
    resources/fonts/Inter-SemiBold.ttf
    resources/fonts/JetBrainsMono-Regular.ttf
    resources/provenance.json)

set(TORVIK_PRESENT_RESOURCES)
foreach(resource IN LISTS TORVIK_RESOURCE_FILES)
    if(EXISTS "${CMAKE_CURRENT_SOURCE_DIR}/${resource}")
        list(APPEND TORVIK_PRESENT_RESOURCES "${CMAKE_CURRENT_SOURCE_DIR}/${resource}")
    endif()
endforeach()

# juceaide needs at least one input; an empty placeholder keeps the lookup code identical while data is missing.
if(NOT TORVIK_PRESENT_RESOURCES)
    file(WRITE "${CMAKE_CURRENT_BINARY_DIR}/no-resources.txt" "")
    list(APPEND TORVIK_PRESENT_RESOURCES "${CMAKE_CURRENT_BINARY_DIR}/no-resources.txt")
endif()

juce_add_binary_data(torvik_resources
    NAMESPACE sorvane
    HEADER_NAME TorvikResources.h
    SOURCES ${TORVIK_PRESENT_RESOURCES})
set_target_properties(torvik_resources PROPERTIES POSITION_INDEPENDENT_CODE ON)

# juceaide only reruns when its input list changes; reconfiguring on any resource change rewrites that list.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${TORVIK_PRESENT_RESOURCES})
