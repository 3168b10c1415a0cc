// The engine string beside std::string doing the same work: copy, assign, append and Format.
#include "engine/core/String.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

namespace
{
// Forty characters, longer than the short-string buffer of the common standard libraries, so the
// std::string peers work on heap text like the engine string does.
const char TEXT40[] = "0123456789abcdefghijklmnopqrstuvwxyzABCD";

// Copy-constructs one engine string from another per iteration; passing the text pointer to
// DoNotOptimize keeps the copy from being dropped.
void EngineCopyShared(benchmark::State& state)
{
    Engine::CString source(TEXT40);
    for (auto _ : state)
    {
        Engine::CString copy(source);
        benchmark::DoNotOptimize(copy.GetString());
    }
}
BENCHMARK(EngineCopyShared);

void StdCopy(benchmark::State& state)
{
    std::string source(TEXT40);
    for (auto _ : state)
    {
        std::string copy(source);
        benchmark::DoNotOptimize(copy.data());
    }
}
BENCHMARK(StdCopy);

// The first iteration replaces the five-character "start"; every later one assigns 40 characters
// over 40.
void EngineAssignText(benchmark::State& state)
{
    Engine::CString target("start");
    for (auto _ : state)
    {
        target.AssignText(TEXT40);
        benchmark::DoNotOptimize(target.GetString());
    }
}
BENCHMARK(EngineAssignText);

void StdAssign(benchmark::State& state)
{
    std::string target("start");
    for (auto _ : state)
    {
        target.assign(TEXT40);
        benchmark::DoNotOptimize(target.data());
    }
}
BENCHMARK(StdAssign);

// Each iteration starts empty and makes 64 appends of 5 characters, 320 in all, so buffer growth
// is part of the time; an item is one append.
void EngineAppend(benchmark::State& state)
{
    for (auto _ : state)
    {
        Engine::CString s;
        for (int i = 0; i < 64; ++i)
            s.Append(5, "abcde");
        benchmark::DoNotOptimize(s.GetString());
    }
    state.SetItemsProcessed(state.iterations() * 64);
}
BENCHMARK(EngineAppend);

void StdAppend(benchmark::State& state)
{
    for (auto _ : state)
    {
        std::string s;
        for (int i = 0; i < 64; ++i)
            s.append("abcde", 5);
        benchmark::DoNotOptimize(s.data());
    }
    state.SetItemsProcessed(state.iterations() * 64);
}
BENCHMARK(StdAppend);

// The result, "frame : 1234", is 12 characters.
void EngineFormat(benchmark::State& state)
{
    for (auto _ : state)
    {
        Engine::CString s = Engine::CString::Format("%s : %d", "frame", 1234);
        benchmark::DoNotOptimize(s.GetString());
    }
}
BENCHMARK(EngineFormat);

// The 16-byte buffer holds those 12 characters and the terminator, so snprintf never truncates
// here.
void Snprintf(benchmark::State& state)
{
    char buffer[16];
    for (auto _ : state)
    {
        snprintf(buffer, sizeof(buffer), "%s : %d", "frame", 1234);
        benchmark::DoNotOptimize(buffer);
    }
}
BENCHMARK(Snprintf);
}
