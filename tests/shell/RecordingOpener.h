// A stand-in for xdg-open in tests: a script, named to ShellExecuteA through $LQ_SHELL_OPENER,
// that records each run (its process id and exact arguments) into a file of its own.
#pragma once

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

namespace shelltest {

struct OpenerRun {
    int pid = 0;
    std::vector<std::string> args;
};

class RecordingOpener {
  public:
    explicit RecordingOpener(const std::string& tag) {
        dir_ = std::filesystem::temp_directory_path() /
               ("lq_opener_" + tag + "_" + std::to_string(::getpid()));
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_ / "runs");
        script_ = dir_ / "opener.sh";
        // Written aside and renamed, so that a reader never sees half a record. Each argument
        // ends with a NUL, which no argument can hold.
        std::ofstream(script_) << "#!/bin/sh\n"
                               << "out='" << (dir_ / "runs").string() << "'\n"
                               << "printf '%s\\0' \"$@\" > \"$out/$$.tmp\"\n"
                               << "mv \"$out/$$.tmp\" \"$out/$$.run\"\n";
        std::filesystem::permissions(script_, std::filesystem::perms::owner_all);
        const char* old = std::getenv("LQ_SHELL_OPENER");
        hadOld_ = old != nullptr;
        if (old) old_ = old;
        ::setenv("LQ_SHELL_OPENER", script_.c_str(), 1);
    }
    ~RecordingOpener() {
        if (hadOld_)
            ::setenv("LQ_SHELL_OPENER", old_.c_str(), 1);
        else
            ::unsetenv("LQ_SHELL_OPENER");
        std::filesystem::remove_all(dir_);
    }
    RecordingOpener(const RecordingOpener&) = delete;
    RecordingOpener& operator=(const RecordingOpener&) = delete;

    // The finished runs so far.
    std::vector<OpenerRun> Runs() const {
        std::vector<OpenerRun> runs;
        std::error_code ec;
        for (const auto& entry : std::filesystem::directory_iterator(dir_ / "runs", ec)) {
            if (entry.path().extension() != ".run") continue;
            OpenerRun run;
            run.pid = std::atoi(entry.path().stem().c_str());
            std::ifstream in(entry.path(), std::ios::binary);
            const std::string bytes{std::istreambuf_iterator<char>(in),
                                    std::istreambuf_iterator<char>()};
            std::size_t start = 0;
            for (std::size_t end; (end = bytes.find('\0', start)) != std::string::npos;
                 start = end + 1)
                run.args.push_back(bytes.substr(start, end - start));
            runs.push_back(std::move(run));
        }
        return runs;
    }

    // Waits until `count` runs have finished; the handler runs on its own, so this polls. The
    // limit only keeps a broken test from hanging.
    std::vector<OpenerRun> WaitForRuns(std::size_t count) const {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        std::vector<OpenerRun> runs = Runs();
        while (runs.size() < count && std::chrono::steady_clock::now() < limit) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            runs = Runs();
        }
        return runs;
    }

    // Waits until a process is gone from the process table (reaped, not a zombie).
    static bool WaitUntilReaped(int pid) {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        const std::filesystem::path proc = "/proc/" + std::to_string(pid);
        while (std::filesystem::exists(proc)) {
            if (std::chrono::steady_clock::now() > limit) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return true;
    }

    const std::filesystem::path& Dir() const { return dir_; }

  private:
    std::filesystem::path dir_;
    std::filesystem::path script_;
    std::string old_;
    bool hadOld_ = false;
};

}  // namespace shelltest
