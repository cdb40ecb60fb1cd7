# What keeps the build affordable on a 2-core CI machine that starts from a fresh clone:
# ccache that hits from a clone in any folder and unity batches.
# Check the effect with scripts/build-cost.

option(QV_UNITY_BUILD "Compile the sources of a folder in batches (unity build)" ON)
# Most of a compile is spent instantiating and generating the same templates (nlohmann-json,
# GoogleTest, the standard library) once per batch, so few large batches pay: a test folder of 30
# files cost 74 CPU-seconds in batches of 8, 49 in batches of 16 and 31 as one batch; a library
# folder of 45 files at -O2 cost 52 s in batches of 16 and 32 s as one (1.1 GB of memory).
set(QV_UNITY_BATCH_SIZE 40 CACHE STRING "Source files per unity batch")
option(QV_PRECOMPILED_HEADERS "Precompiled headers for the standard library, nlohmann-json, fmt, GoogleTest and Qt" OFF)
option(QV_FULL_DEBUG_INFO "Full debug information (variables, types) in RelWithDebInfo builds" OFF)

# Debug information costs about a third of the compile time, most of it in the templates of
# nlohmann-json and GoogleTest. Line tables (-g1) keep file and line in backtraces and profiles;
# switch QV_FULL_DEBUG_INFO on (or build Debug) to inspect variables in a debugger.
if(NOT QV_FULL_DEBUG_INFO)
  foreach(lang C CXX)
    string(REGEX REPLACE "(^| )-g( |$)" "\\1-g1\\2" CMAKE_${lang}_FLAGS_RELWITHDEBINFO
           "${CMAKE_${lang}_FLAGS_RELWITHDEBINFO}")
  endforeach()
endif()

# ccache: paths below the clone are hashed relative to it and the build folder's own path does not
# count, so a clone in another folder hits the same entries. In depend mode a miss costs no extra
# preprocessor run: the compiler's own dependency list (-MD, which Ninja asks for anyway) names
# the headers to hash. The inode cache keeps the hashes of unchanged headers between compiles.
# Precompiled headers need the sloppiness below (ccache hashes the .gch itself); see
# "PRECOMPILED HEADERS" in man ccache.
find_program(CCACHE_PROGRAM ccache)
if(CCACHE_PROGRAM)
  set(qv_sloppiness time_macros,include_file_mtime,include_file_ctime)
  if(QV_PRECOMPILED_HEADERS)
    string(APPEND qv_sloppiness ,pch_defines)
  endif()
  set(qv_launcher env CCACHE_BASEDIR=${PROJECT_SOURCE_DIR} CCACHE_NOHASHDIR=1 CCACHE_INODECACHE=1
      CCACHE_DEPEND=1 CCACHE_SLOPPINESS=${qv_sloppiness} ${CCACHE_PROGRAM})
  set(CMAKE_C_COMPILER_LAUNCHER ${qv_launcher})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${qv_launcher})
endif()
# __FILE__ (GoogleTest's failure lines) and the debug info name files relative to the clone,
# so objects do not depend on where the clone lies.
add_compile_options(-ffile-prefix-map=${PROJECT_SOURCE_DIR}/=)

# A warm cache leaves mostly links to do. LLVM's linker (Debian package lld) links the many test
# programs in about half the CPU time of gold, gold in about a third of the default one.
include(CheckLinkerFlag)
check_linker_flag(CXX -fuse-ld=lld QV_HAVE_LLD)
check_linker_flag(CXX -fuse-ld=gold QV_HAVE_GOLD)
if(QV_HAVE_LLD)
  # One thread per link: the links are small and run side by side, so lld's own threads only add
  # CPU time (a test program: 0.45 s with them, 0.3 s without).
  add_link_options(-fuse-ld=lld -Wl,--threads=1)
elseif(QV_HAVE_GOLD)
  add_link_options(-fuse-ld=gold)
endif()

# Precompiled headers cost more than they save here. Measured over all batches of the build, compiled
# side by side as Ninja runs them: 8 at a time on 8 cores, the libraries took 1,533 CPU-seconds with
# them and 1,209 without, the tests 947 and 709; 4 at a time on 2 cores (Ninja's default there),
# 114 and 96 for six library batches, 91 and 81 for twelve test batches. A header set compiles into
# 600 MB of compiler memory that every batch loads and walks, which costs more page faults and
# cache misses than parsing the headers it needs. Only a compile alone on an idle machine gains
# (about a tenth): QV_PRECOMPILED_HEADERS (at the top) switches them on for such machines.
# Headers almost every file of the project includes; compiled once per set of compile flags.
set(QV_PCH_BASE
    <algorithm> <array> <atomic> <chrono> <cmath> <cstdint> <cstdlib> <cstring> <filesystem>
    <fstream> <functional> <map> <memory> <mutex> <optional> <set> <span> <sstream> <stdexcept>
    <string> <string_view> <thread> <unordered_map> <utility> <variant> <vector>
    <nlohmann/json.hpp> <fmt/format.h>)
set(QV_PCH_GTEST <gtest/gtest.h> <gmock/gmock.h>)
set(QV_PCH_QT <QApplication> <QCheckBox> <QComboBox> <QHBoxLayout> <QLabel> <QLineEdit>
    <QPushButton> <QStackedWidget> <QString> <QVBoxLayout> <QWidget>)

# qv_precompile_headers(<target> <arguments of target_precompile_headers>): only with
# QV_PRECOMPILED_HEADERS.
function(qv_precompile_headers target)
  if(QV_PRECOMPILED_HEADERS)
    target_precompile_headers(${target} ${ARGN})
  endif()
endfunction()

# The test programs' own code compiles without optimisation: it runs once per test and costs
# three times less to compile that way; the libraries under test keep their optimisation. It also
# goes without debug information (a tenth of its compile time): a failing test names file and line
# itself. QV_FULL_DEBUG_INFO (or a Debug build) keeps it.
set(QV_TEST_COMPILE_OPTIONS $<$<NOT:$<CONFIG:Debug>>:-O0>)
if(NOT QV_FULL_DEBUG_INFO)
  list(APPEND QV_TEST_COMPILE_OPTIONS $<$<NOT:$<CONFIG:Debug>>:-g0>)
endif()

# qv_unity(<target>): replaces the target's .cpp files below the clone by batches of
# QV_UNITY_BATCH_SIZE files, one folder at a time (a new file then changes only its folder's
# batches). The batches include the files by their path relative to the clone, so they read the
# same in every clone and ccache hits across clones (CMake's own unity files hold absolute paths).
# Files listed in QV_UNITY_ALONE (below) compile on their own.
function(qv_unity target)
  if(NOT QV_UNITY_BUILD)
    return()
  endif()
  get_target_property(sources ${target} SOURCES)
  set(kept)
  set(folders)
  foreach(src IN LISTS sources)
    cmake_path(IS_PREFIX PROJECT_SOURCE_DIR "${src}" NORMALIZE below)
    set(alone FALSE)
    if(src IN_LIST QV_UNITY_ALONE)
      set(alone TRUE)
    endif()
    if(NOT src MATCHES "\\.cpp$" OR NOT below OR alone)
      list(APPEND kept ${src})
      continue()
    endif()
    file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${src})
    get_filename_component(folder ${rel} DIRECTORY)
    string(MAKE_C_IDENTIFIER "${folder}" key)
    list(APPEND folders ${key})
    list(APPEND files_${key} ${rel})
  endforeach()
  list(REMOVE_DUPLICATES folders)
  set(batches)
  foreach(key IN LISTS folders)
    list(SORT files_${key})
    set(n 0)
    set(index 0)
    set(content "")
    list(LENGTH files_${key} total)
    # A folder above the batch size is split evenly (42 files: 21 and 21, not 40 and 2).
    math(EXPR count "(${total} + ${QV_UNITY_BATCH_SIZE} - 1) / ${QV_UNITY_BATCH_SIZE}")
    math(EXPR size "(${total} + ${count} - 1) / ${count}")
    foreach(rel IN LISTS files_${key})
      string(APPEND content "#include \"${rel}\"\n")
      math(EXPR n "${n} + 1")
      math(EXPR total "${total} - 1")
      if(n EQUAL size OR total EQUAL 0)
        set(batch ${CMAKE_BINARY_DIR}/unity/${target}/${key}_${index}.cpp)
        # Rewritten only when the list changed, so a new configure run recompiles nothing.
        file(CONFIGURE OUTPUT ${batch} CONTENT "${content}" @ONLY)
        list(APPEND batches ${batch})
        math(EXPR index "${index} + 1")
        set(n 0)
        set(content "")
      endif()
    endforeach()
  endforeach()
  set_property(TARGET ${target} PROPERTY SOURCES ${kept} ${batches})
endfunction()

# Files that clash with another file of their folder in one batch: helpers of the same name in
# anonymous namespaces, or kernel headers against the C library's (<linux/if.h> and <net/if.h>,
# <asm/termbits.h> and <termios.h>). They compile on their own; renaming a helper lets its file
# join the batch again.
set(QV_UNITY_ALONE
    core/modbus/ModbusTCPClient.cpp
    core/modbus/ModbusTCPServer.cpp
    core/modbus/SerialSpeed.cpp
    core/profiles/ProfileRegister.cpp
    NetCore/lighting/MANetAnnounce.cpp
    NetCore/lighting/MANetDMX.cpp
    NetCore/net/Ping.cpp
    NetCore/net/TCPExchange.cpp
    NetCore/protocols/MDNS.cpp
    NetCore/protocols/NTP.cpp
    NetCore/simulators/snmp/SwitchSimulator.cpp
    NetCore/simulators/snmp/UPSSimulator.cpp
    NetCore/simulators/snmp/UniFiAPSimulator.cpp
    NetCore/snmpdevices/SwitchReader.cpp
    NetCore/snmpdevices/SwitchStatus.cpp
    NetCore/snmpdevices/UPSReader.cpp
    Quorvantis/alarms/AlarmEngineLog.cpp
    Quorvantis/base/RemoteActionSender.cpp
    Quorvantis/limits/LimitsSelfTest.cpp
    Quorvantis/meters/MeterRemoteState.cpp
    Quorvantis/notify/SystemNotifications.cpp
    tests/core/meterweb/JanitzaWebClientTest.cpp
    tests/core/modbus/ModbusTCPClientTest.cpp
    tests/core/snmpagent/SNMPAgentSocketTest.cpp
    tests/app/limits/LimitsRemoteTest.cpp
    tests/app/limits/LimitsSelfTestTest.cpp
    tests/netcore/artnet/DMXPacketsTest.cpp
    tests/netcore/artnet/TsharkDecodeTest.cpp
    tests/netcore/telnet/TelnetFeedTest.cpp
    tests/ui/AlarmRuleEditorTest.cpp
    tests/ui/AlarmStatusViewsTest.cpp)
list(TRANSFORM QV_UNITY_ALONE PREPEND ${PROJECT_SOURCE_DIR}/)
