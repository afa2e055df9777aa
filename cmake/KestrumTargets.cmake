# The plug-in: one static library (`Kestrum`) holds all of its code and the
# framework modules; the VST3 module, the host tool and the tests link it, so
# nothing is compiled twice.

set(KESTRUM_SOURCES
    dsp/BellFilter.cpp
    dsp/HighPassFilter.cpp
    dsp/LowPassFilter.cpp
    dsp/MatchedPoles.cpp
    dsp/ProcessingChain.cpp
    dsp/TiltFilter.cpp
    editor/BackgroundComponent.cpp
    editor/KestrumEditor.cpp
    editor/OrangeLED.cpp
    editor/VisibleFocusTraverser.cpp
    knobs/KnobFamily.cpp
    knobs/RotaryKnob.cpp
    knobs/TypedValue.cpp
    processor/GainProcessor.cpp
    processor/ParameterSet.cpp
    processor/StateRecord.cpp
)

juce_add_plugin(Kestrum
    PRODUCT_NAME "Corvane Kestrum"
    PLUGIN_NAME "Corvane Kestrum"
    DESCRIPTION "Corvane Kestrum"
    COMPANY_NAME "Corvane Plugins"
    COMPANY_WEBSITE "https://corvane.example"
    COMPANY_EMAIL "support@corvane.example"
    COMPANY_COPYRIGHT "Corvane Plugins"
    BUNDLE_ID "com.corvane.kestrum"
    PLUGIN_MANUFACTURER_CODE Crvn
    PLUGIN_CODE Kstr
    VERSION 1.0
    FORMATS VST3
    VST3_CATEGORIES Fx EQ
    IS_SYNTH FALSE
    NEEDS_MIDI_INPUT FALSE
    NEEDS_MIDI_OUTPUT FALSE
    IS_MIDI_EFFECT FALSE
    EDITOR_WANTS_KEYBOARD_FOCUS FALSE
    COPY_PLUGIN_AFTER_BUILD FALSE)

target_sources(Kestrum PRIVATE ${KESTRUM_SOURCES})

# The artwork, drawn once by tools/artwork and committed, linked in as
# constant data. The data library must be position-independent (it ends up
# in a shared module) and keep its symbols hidden.
set(KESTRUM_ARTWORK
    ${PROJECT_SOURCE_DIR}/resources/faceplate.png
    ${PROJECT_SOURCE_DIR}/resources/flutedKnob.svg
    ${PROJECT_SOURCE_DIR}/resources/discKnob.svg
    ${PROJECT_SOURCE_DIR}/resources/darkCap.png
    ${PROJECT_SOURCE_DIR}/resources/brightCap.png)
juce_add_binary_data(KestrumArtwork
    HEADER_NAME KestrumArtwork.h
    NAMESPACE KestrumArtwork
    SOURCES ${KESTRUM_ARTWORK})
set_target_properties(KestrumArtwork PROPERTIES
    POSITION_INDEPENDENT_CODE ON
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${KESTRUM_ARTWORK})
target_link_libraries(Kestrum PUBLIC KestrumArtwork)
target_include_directories(Kestrum PUBLIC ${PROJECT_SOURCE_DIR})

# The framework's headers are system headers, so the warning flags below
# judge only our own code.
get_target_property(KESTRUM_JUCE_MODULES juce::juce_core INTERFACE_JUCE_MODULE_PATH)
target_include_directories(Kestrum SYSTEM PRIVATE "${KESTRUM_JUCE_MODULES}")

# Public: the VST3 wrapper must see the same configuration. VST3 hosting is
# on for the host tool and the tests; the wrapper then compiles the SDK's
# headers only, so the module carries a single copy of the SDK.
target_compile_definitions(Kestrum
    PUBLIC
        JUCE_PLUGINHOST_VST3=1
        JUCE_VST3_CAN_REPLACE_VST2=0
        JUCE_WEB_BROWSER=0
        JUCE_USE_CURL=0
        JUCE_USE_FLAC=0
        JUCE_USE_OGGVORBIS=0
        JUCE_DISPLAY_SPLASH_SCREEN=0
        JUCE_REPORT_APP_USAGE=0
        JUCE_STRICT_REFCOUNTEDPOINTER=1)

target_link_libraries(Kestrum
    PRIVATE
        juce::juce_audio_utils
        juce::juce_dsp
    PUBLIC
        juce::juce_recommended_config_flags)

# Only our own files get the warning flags; the framework's module sources
# compiled into the same library keep the framework's defaults.
set(KESTRUM_WARNING_FLAGS -Wall -Wextra)
if(KESTRUM_WARNINGS_AS_ERRORS)
    list(APPEND KESTRUM_WARNING_FLAGS -Werror)
endif()
if(NOT MSVC)
    set_source_files_properties(${KESTRUM_SOURCES} PROPERTIES COMPILE_OPTIONS "${KESTRUM_WARNING_FLAGS}")
endif()

# Link-time optimisation for the shipped module only, with the code
# generation run in parallel.
if(CMAKE_BUILD_TYPE STREQUAL "Release" AND NOT MSVC)
    target_link_libraries(Kestrum_VST3 PRIVATE juce::juce_recommended_lto_flags)
    target_link_options(Kestrum_VST3 PRIVATE -flto=auto)
endif()

# The wrapper links the library privately; tools and tests link this
# interface target instead, which carries the library's include paths and
# definitions (the generated plug-in defines among them).
add_library(KestrumUsage INTERFACE)
target_link_libraries(KestrumUsage INTERFACE Kestrum)
target_include_directories(KestrumUsage SYSTEM INTERFACE $<TARGET_PROPERTY:Kestrum,INCLUDE_DIRECTORIES>)
target_compile_definitions(KestrumUsage INTERFACE $<TARGET_PROPERTY:Kestrum,COMPILE_DEFINITIONS>)
target_include_directories(KestrumUsage SYSTEM INTERFACE
    "${KESTRUM_JUCE_MODULES}/juce_audio_processors/format_types/VST3_SDK")

# Where the build puts the bundle (the folder that hosts load).
set(KESTRUM_BUNDLE_PATH "${CMAKE_BINARY_DIR}/Kestrum_artefacts/$<CONFIG>/VST3/Corvane Kestrum.vst3")

# macOS: sign the bundle (ad hoc unless an identity is given).
if(APPLE)
    add_custom_command(TARGET Kestrum_VST3 POST_BUILD
        COMMAND codesign --force --deep --sign "${KESTRUM_CODESIGN_IDENTITY}"
                "$<TARGET_BUNDLE_DIR:Kestrum_VST3>"
        VERBATIM)
endif()
