# The plug-in's code is one static library, `Kestrum`: the VST3 module, the
# tests and the benchmarks link it. The framework's modules are compiled
# beside it: the audio-processor modules in the two configurations that use
# them, `KestrumFramework` as the shipped module needs them and
# `KestrumHosting` (tools/) with the VST3 hosting that the host tool and the
# hosted tests need, and every other module once, in `KestrumFrameworkCommon`,
# which both link. So the module carries no hosting code, and nothing is
# compiled twice that compiles the same both times.

set(KESTRUM_SOURCES
    dsp/BellFilter.cpp
    dsp/BiquadSection.cpp
    dsp/ChainDesign.cpp
    dsp/ChainGainStage.cpp
    dsp/ChainLanes.cpp
    dsp/ChainRecovery.cpp
    dsp/ChainSleep.cpp
    dsp/HalfBandDesign.cpp
    dsp/HighPassFilter.cpp
    dsp/LowPassFilter.cpp
    dsp/MatchedPoles.cpp
    dsp/Oversampler.cpp
    dsp/PairKernels.cpp
    dsp/PairKernelsFma.cpp
    dsp/PairKernelsSse2.cpp
    dsp/ProcessingChain.cpp
    dsp/Saturator.cpp
    dsp/SimdPath.cpp
    dsp/SwitchFade.cpp
    dsp/TiltFilter.cpp
    editor/ArtworkStore.cpp
    editor/BackgroundComponent.cpp
    editor/FaceplateKnobs.cpp
    editor/KestrumEditor.cpp
    editor/OrangeLED.cpp
    editor/VisibleFocusTraverser.cpp
    knobs/RotaryKnob.cpp
    knobs/TypedValue.cpp
    processor/GainProcessor.cpp
    processor/GuardedFloatParameter.cpp
    processor/Lv2PortUnits.cpp
    processor/ParameterSet.cpp
    processor/StateRecord.cpp
)

# Linux builds the LV2 module beside the VST3 one, with the tools (its
# presets are written by one). Not in the sanitizer and fuzzer builds, which
# check the shared code through the VST3 module: the LV2 layer is the
# framework's, and its tests run in the Release build.
set(KESTRUM_FORMATS VST3)
if(CMAKE_SYSTEM_NAME STREQUAL "Linux" AND KESTRUM_BUILD_TOOLS AND NOT KESTRUM_SANITIZER AND NOT KESTRUM_FUZZERS)
    list(APPEND KESTRUM_FORMATS LV2)
    set(KESTRUM_HAS_LV2 ON)
else()
    set(KESTRUM_HAS_LV2 OFF)
endif()
# The factory presets (VST3 preset files, from scripts/make-presets.sh),
# which the LV2 bundle and the packages carry.
file(GLOB KESTRUM_FACTORY_PRESET_FILES CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/resources/presets/*.vstpreset")
set(KESTRUM_LV2_URI "https://corvane.example/plugins/kestrum" CACHE INTERNAL "The LV2 plug-in's URI, stable across releases")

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
    VERSION ${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}
    FORMATS ${KESTRUM_FORMATS}
    LV2URI ${KESTRUM_LV2_URI}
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
    ${PROJECT_SOURCE_DIR}/resources/faceplate.jpg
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
# Debian's framework defines a URI of its own (the plug-in's name, which is
# no URI) wherever none is defined before its settings check, so ours is
# defined for every file rather than only in the LV2 layer's generated header.
target_compile_definitions(Kestrum PUBLIC JucePlugin_LV2URI="${KESTRUM_LV2_URI}")
target_include_directories(Kestrum PUBLIC ${PROJECT_SOURCE_DIR})

# The framework's settings, the same in both of its configurations.
set(KESTRUM_FRAMEWORK_SETTINGS
    JUCE_VST3_CAN_REPLACE_VST2=0
    JUCE_WEB_BROWSER=0
    JUCE_USE_CURL=0
    JUCE_USE_FLAC=0
    JUCE_USE_OGGVORBIS=0
    JUCE_DISPLAY_SPLASH_SCREEN=0
    JUCE_REPORT_APP_USAGE=0
    JUCE_STRICT_REFCOUNTEDPOINTER=1)
set(KESTRUM_FRAMEWORK_MODULES juce::juce_audio_utils juce::juce_dsp)

# Our code sees the modules' headers (as system headers, so the warning flags
# below judge only our own code) and their settings, not their sources.
get_target_property(KESTRUM_JUCE_MODULES juce::juce_core INTERFACE_JUCE_MODULE_PATH)
add_library(KestrumFrameworkHeaders INTERFACE)
target_include_directories(KestrumFrameworkHeaders SYSTEM INTERFACE
    "${KESTRUM_JUCE_MODULES}"
    "${KESTRUM_JUCE_MODULES}/juce_audio_processors/format_types/VST3_SDK")
foreach(module IN LISTS KESTRUM_FRAMEWORK_MODULES)
    target_compile_definitions(KestrumFrameworkHeaders INTERFACE
        $<TARGET_PROPERTY:${module},INTERFACE_COMPILE_DEFINITIONS>)
endforeach()
target_compile_definitions(KestrumFrameworkHeaders INTERFACE ${KESTRUM_FRAMEWORK_SETTINGS})
target_link_libraries(KestrumFrameworkHeaders INTERFACE juce::juce_recommended_config_flags)
target_link_libraries(Kestrum PUBLIC KestrumFrameworkHeaders KestrumXsimd)

# Under the sanitizers the framework's modules are optimised as the
# runtimes advise (-O1), which compiles them in about two thirds of the time;
# our own code keeps the build's level, since its tests hold results to the
# last bit and the loops' fused multiply-adds are formed at -O2.
function(kestrum_framework_library target)
    add_library(${target} STATIC)
    target_link_libraries(${target} PUBLIC KestrumFrameworkHeaders)
    set_target_properties(${target} PROPERTIES
        POSITION_INDEPENDENT_CODE ON
        CXX_VISIBILITY_PRESET hidden
        VISIBILITY_INLINES_HIDDEN ON)
    if(KESTRUM_SANITIZER)
        target_compile_options(${target} PRIVATE -O1)
    endif()
endfunction()

# Every module below the audio processors, compiled once with the plug-in's
# generated defines. What of them reads those defines (the name it gives
# screen readers; the standalone, ARA and unity switches, off in every
# configuration) reads the same in the host tool and the tests.
kestrum_framework_library(KestrumFrameworkCommon)
target_link_libraries(KestrumFrameworkCommon PRIVATE
    juce::juce_gui_extra juce::juce_audio_devices juce::juce_audio_formats juce::juce_dsp)
target_compile_definitions(KestrumFrameworkCommon PRIVATE $<TARGET_PROPERTY:Kestrum,COMPILE_DEFINITIONS>)
if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
    target_link_libraries(KestrumFrameworkCommon PRIVATE juce::pkgconfig_JUCE_IMG_LINUX_DEPS)
elseif(TARGET KestrumImageLibraries)
    target_link_libraries(KestrumFrameworkCommon PRIVATE KestrumImageLibraries)
endif()

# The modules whose code depends on the configuration: the plug-in's
# settings or the hosting switches. Only their own sources are compiled
# here, with the usage requirements of their targets (linking the targets
# would compile every module they depend on again); the modules below them
# come linked from the common library.
set(KESTRUM_CONFIGURED_MODULES juce_audio_processors juce_audio_utils)

# Compiles the configured modules into a static library of their own, with
# the given definitions on top of the shared settings.
function(kestrum_add_framework target)
    kestrum_framework_library(${target})
    foreach(module IN LISTS KESTRUM_CONFIGURED_MODULES)
        get_target_property(sources juce::${module} INTERFACE_JUCE_MODULE_SOURCES)
        target_sources(${target} PRIVATE ${sources})
        target_compile_definitions(${target} PRIVATE $<TARGET_PROPERTY:juce::${module},INTERFACE_COMPILE_DEFINITIONS>)
        target_include_directories(${target} PRIVATE $<TARGET_PROPERTY:juce::${module},INTERFACE_INCLUDE_DIRECTORIES>)
        target_compile_options(${target} PRIVATE $<TARGET_PROPERTY:juce::${module},INTERFACE_COMPILE_OPTIONS>)
    endforeach()
    target_compile_definitions(${target} PRIVATE ${ARGN})
    target_link_libraries(${target} PUBLIC KestrumFrameworkCommon)
endfunction()

# The shipped configuration: as inside the plug-in (its generated defines),
# without hosting.
kestrum_add_framework(KestrumFramework $<TARGET_PROPERTY:Kestrum,COMPILE_DEFINITIONS>)
target_link_libraries(Kestrum_VST3 PRIVATE KestrumFramework)
if(KESTRUM_HAS_LV2)
    target_link_libraries(Kestrum_LV2 PRIVATE KestrumFramework juce_lilv_headers)
endif()

# Only our own files get the warning flags.
set(KESTRUM_WARNING_FLAGS -Wall -Wextra)
if(KESTRUM_WARNINGS_AS_ERRORS)
    list(APPEND KESTRUM_WARNING_FLAGS -Werror)
endif()
if(MSVC)
    set(KESTRUM_WARNING_FLAGS "")
endif()
set_source_files_properties(${KESTRUM_SOURCES} PROPERTIES COMPILE_OPTIONS "${KESTRUM_WARNING_FLAGS}")

# The one file built for AVX with fused multiply-adds (contracted from the
# loops' multiply-adds); the module picks it at run time only on CPUs and
# systems that have them, so the rest stays baseline.
if(MSVC)
    set(KESTRUM_FMA_FLAGS /arch:AVX2 /fp:contract)
else()
    set(KESTRUM_FMA_FLAGS -msse4.2 -mavx -mfma -ffp-contract=fast)
endif()
set_property(SOURCE dsp/PairKernelsFma.cpp APPEND PROPERTY COMPILE_OPTIONS ${KESTRUM_FMA_FLAGS})

# The same for AVX-512 (64-bit builds with a compiler that has it): the
# four-lane loops with the AVX-512 encoding and its thirty-two registers.
if(CMAKE_SIZEOF_VOID_P EQUAL 8 AND NOT MSVC)
    target_sources(Kestrum PRIVATE dsp/PairKernelsAvx512.cpp)
    set_property(SOURCE dsp/PairKernelsAvx512.cpp APPEND PROPERTY COMPILE_OPTIONS
        ${KESTRUM_WARNING_FLAGS} -msse4.2 -mavx -mavx2 -mfma -mavx512f -mavx512vl -mavx512dq -ffp-contract=fast)
    set(KESTRUM_HAS_AVX512_LOOPS ON)
else()
    set(KESTRUM_HAS_AVX512_LOOPS OFF)
endif()
target_compile_definitions(Kestrum PRIVATE KESTRUM_HAS_AVX512_LOOPS=$<BOOL:${KESTRUM_HAS_AVX512_LOOPS}>)

# Windows: the version resource (the framework's resource script, from the
# plug-in's settings; its VST3 target does not add it by itself).
if(WIN32)
    enable_language(RC)
    _juce_add_resources_rc(Kestrum Kestrum_VST3)
    if(CMAKE_SIZEOF_VOID_P EQUAL 4)
        target_sources(Kestrum_VST3 PRIVATE ${PROJECT_SOURCE_DIR}/cmake/windows/kestrum-x86.def)
    endif()
endif()

# Link-time optimisation where the shipped code is compiled (our library
# and the framework beside it) and at the module's link, with the code
# generation run in parallel. The objects also carry ordinary code, so the
# tools and tests link them without repeating the optimisation. Not for
# 32-bit MinGW: its linker reports the framework's one-definition sections
# as defined twice when they come from link-time code.
if(MINGW AND CMAKE_SIZEOF_VOID_P EQUAL 4)
    set(KESTRUM_LTO_SUPPORTED OFF)
else()
    set(KESTRUM_LTO_SUPPORTED ON)
endif()
if(CMAKE_BUILD_TYPE STREQUAL "Release" AND NOT MSVC AND NOT KESTRUM_SANITIZER AND KESTRUM_LTO_SUPPORTED)
    set(KESTRUM_LTO_FLAGS -flto=auto -ffat-lto-objects)
    target_compile_options(Kestrum PRIVATE ${KESTRUM_LTO_FLAGS})
    target_compile_options(KestrumFramework PRIVATE ${KESTRUM_LTO_FLAGS})
    target_compile_options(KestrumFrameworkCommon PRIVATE ${KESTRUM_LTO_FLAGS})
    target_link_options(Kestrum_VST3 PRIVATE -flto=auto)
    if(KESTRUM_HAS_LV2)
        target_link_options(Kestrum_LV2 PRIVATE -flto=auto)
    endif()
    # Every target defined after this point (the tools, tests and
    # benchmarks) links the objects' ordinary code: left to itself the
    # linker optimised the whole framework again for each of them, one job
    # at a time (a minute a link on one core).
    add_link_options(-fno-lto)
endif()

# With clang the sanitizer runtimes live in the executable that loads the
# module, so a sanitizer build's module is allowed undefined symbols (the
# framework links plug-ins with --no-undefined).
if(KESTRUM_SANITIZER AND CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    target_link_options(Kestrum_VST3 PRIVATE -Wl,-z,undefs)
endif()

# Where the build puts the bundle (the folder that hosts load).
set(KESTRUM_BUNDLE_PATH "${CMAKE_BINARY_DIR}/Kestrum_artefacts/$<CONFIG>/VST3/Corvane Kestrum.vst3")

# macOS: sign the bundle (ad hoc unless an identity is given).
if(APPLE)
    add_custom_command(TARGET Kestrum_VST3 POST_BUILD
        COMMAND codesign --force --deep --sign "${KESTRUM_CODESIGN_IDENTITY}"
                "$<TARGET_BUNDLE_DIR:Kestrum_VST3>"
        VERBATIM)
endif()
