#pragma once
// The first start-up of a process can only be measured once per process, so the benchmark runs
// each one in a child process: the program re-runs itself with --first-start-child=MODE and
// --first-start-dir=DIR (a folder already laid out by bench_tables::Fixture).
namespace first_start {

// True when argv asks for a child run; the run is then done and `exitCode` set.
bool RunChild(int argc, char** argv, int& exitCode);

}  // namespace first_start
