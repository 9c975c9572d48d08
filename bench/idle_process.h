// A program left idle, watched from outside: started as a child process, given
// time to settle, then sampled through /proc over a few seconds for the share
// of one core it takes and how often it wakes (voluntary and involuntary
// context switches of all its threads), then killed. A loop that blocks while
// idle has no end of its own, so it is measured this way.
#pragma once

#include <dirent.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace bench_idle {

struct IdleFigures {
    bool ran = false;
    double cpu_per_wall = 0;
    double wakeups_per_s = 0;
};

inline long long context_switches(pid_t pid) {
    long long total = 0;
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    DIR* folder = opendir(tasks.c_str());
    if (folder == nullptr) return 0;
    while (const dirent* entry = readdir(folder)) {
        if (entry->d_name[0] == '.') continue;
        std::ifstream status(tasks + "/" + entry->d_name + "/status");
        std::string key;
        long long value = 0;
        while (status >> key) {
            if (key == "voluntary_ctxt_switches:" || key == "nonvoluntary_ctxt_switches:") {
                status >> value;
                total += value;
            }
        }
    }
    closedir(folder);
    return total;
}

inline long long cpu_ticks(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(stat, line);
    // Fields after the command name (which may hold spaces): state is field 3.
    const size_t close = line.rfind(')');
    if (close == std::string::npos) return 0;
    std::vector<std::string> fields;
    std::string field;
    for (size_t i = close + 2; i <= line.size(); ++i) {
        if (i == line.size() || line[i] == ' ') {
            fields.push_back(field);
            field.clear();
        } else {
            field += line[i];
        }
    }
    return fields.size() > 12 ? std::stoll(fields[11]) + std::stoll(fields[12])
                              : 0;  // utime, stime
}

// Runs args (args[0] a path) in folder with extra environment entries, waits
// settle_s, samples over sample_s, kills it.
inline IdleFigures watch_idle(const std::vector<std::string>& args, const std::string& folder,
                              const std::vector<std::string>& environment, double settle_s,
                              double sample_s) {
    IdleFigures figures;
    std::vector<std::string> env_text(environment);
    for (char** entry = environ; *entry != nullptr; ++entry) env_text.emplace_back(*entry);
    std::vector<char*> argv, envp;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    for (const std::string& e : env_text) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    const std::string previous = std::filesystem::current_path().string();
    std::filesystem::current_path(folder);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), envp.data());
    std::filesystem::current_path(previous);
    if (spawned != 0) return figures;
    std::this_thread::sleep_for(std::chrono::duration<double>(settle_s));
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == 0) {
        const long long switches0 = context_switches(pid);
        const long long ticks0 = cpu_ticks(pid);
        std::this_thread::sleep_for(std::chrono::duration<double>(sample_s));
        const long long switches1 = context_switches(pid);
        const long long ticks1 = cpu_ticks(pid);
        figures.ran = true;
        figures.wakeups_per_s = static_cast<double>(switches1 - switches0) / sample_s;
        figures.cpu_per_wall = static_cast<double>(ticks1 - ticks0) /
                               static_cast<double>(sysconf(_SC_CLK_TCK)) / sample_s;
    }
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    return figures;
}

}  // namespace bench_idle
