#pragma once
// What the log says about the machine at every start: the processor (features by CPUID, speed by
// the time-stamp counter, count), the application's name and local date with its offset from
// Greenwich time, the operating-system version, the processor record of the system and the memory
// figures. Reports never fail: a value that cannot be read prints as 0 or is left out.

#include "engine/core/String.h"

#include <ctime>

namespace Engine
{

class CApplication;

// Processor feature bits.
enum ECpuFeature
{
    CPU_FEATURE_RDTSC = 0x1,
    CPU_FEATURE_MMX = 0x2,
    CPU_FEATURE_MMX_EXT = 0x4,
    CPU_FEATURE_3DNOW = 0x10,
    CPU_FEATURE_3DNOW_EXT = 0x20,
    CPU_FEATURE_SSE = 0x40,
    CPU_FEATURE_SSE2 = 0x80,
    CPU_FEATURE_TM = 0x200,
    CPU_FEATURE_ACPI = 0x400,
    CPU_FEATURE_FREQUENCY_CONTROL = 0x800,
};

struct SCpuInfo
{
    int m_nFeatures = 0;
    // 0 when unknown.
    int m_nSpeedMHz = 0;
    int m_nProcessors = 0;
};

// The feature bits from CPUID (0 when the processor has no CPUID).
int DetectCpuFeatures();
// MHz from the time-stamp counter over 10 ms of the performance counter; 0 without RDTSC.
int MeasureCpuSpeed(int features);
// Collects the processor record and writes the log section "CPU Info".
void CollectCpuInfo();
// The record of the last CollectCpuInfo.
const SCpuInfo& GetCpuInfo();

// The local offset from Greenwich time in minutes at `now`: the time minus the local reading of
// the Greenwich broken-down time (with the local daylight-saving flag).
int GetGmtOffsetMinutes(time_t now);
// "%d-%02d-%02d %02d:%02d:%02d GMT%c%d:%02d" of a local time and its offset.
CString FormatDateTime(const tm& local, int offsetMinutes);

// The sections "Application Info", "Operation System Info", "System Info" and "Memory Status";
// stores the available physical memory in the application.
void WriteSystemReport(CApplication& application);

} // namespace Engine
