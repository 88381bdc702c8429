// CPU time under Wine as the host counts it. Wine answers GetProcessTimes for other processes with zeros, and
// its file opens are made by wineserver, so a Windows program reaches its own host process in /proc only by
// looking for it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace vesk::bench {

bool UnderWine();
// The host's process id of the youngest process whose command line starts with `program` (a Windows path).
std::optional<unsigned long> HostProcessId(const std::wstring& program);
// The host's process id of the process whose program's file name is `fileName` and whose environment, as the
// host started it, holds `entry` ("NAME=value"); none when not exactly one does.
std::optional<unsigned long> HostProcessWith(const std::wstring& fileName, const std::string& entry);
// User and system time of that process in ms, in the host's steps of 10 ms (/proc/<pid>/stat).
std::optional<std::uint64_t> HostCpuMs(const std::wstring& program);
// The run time of every live thread of host process `pid` summed, in ms to the nanosecond
// (/proc/<pid>/task/*/schedstat); none when the host does not keep it. Threads that ended are not in it.
std::optional<double> HostThreadsCpuMs(unsigned long pid);

}  // namespace vesk::bench
