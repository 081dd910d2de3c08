/*
 * Runs one child process of this same executable per document. runExtractFiles starts children up
 * to the job limit, waits for one to end, then copies finished output in the order the files were
 * given, adding up the counts of files written and keeping the graver exit status. A child prints
 * into temporary files, which keeps the output of runs side by side from mixing. The signal
 * handler shares the table of child pids with that loop, so the table is cleared before the
 * handler is installed.
 */
#include "viewer/cli/ExtractFiles.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "viewer/cli/ExtractCommand.h"

extern char** environ;

namespace viewer::cli {

namespace {

struct FileCloser {
    // unique_ptr calls this only for a non-null pointer, so a failed tmpfile() never reaches
    // fclose. Closing also deletes the temporary file.
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using TempFile = std::unique_ptr<std::FILE, FileCloser>;

struct Job {
    std::string file;
    // Stays negative until a child has been started, which is how runExtractFiles recognises a
    // failed start.
    pid_t pid = -1;
    bool done = false;
    int status = 0;
    TempFile out, err;
};

// What the handler reads lives in fixed storage, set before it can run.
constexpr int kMaxRunning = 256;
// A slot holding 0 is free. The loop fills one after a start and frees it once waitpid has
// reported that child, as the system may then reuse the pid.
volatile pid_t running[kMaxRunning];
volatile sig_atomic_t interruptedBy = 0;

// Does no more than store the number and call kill(), since few functions may be called from a
// signal handler. Testing for a pid above 0 matters: kill() with pid 0 would signal the whole
// process group.
extern "C" void forwardSignal(int signal) {
    interruptedBy = signal;
    for (int i = 0; i < kMaxRunning; ++i) {
        if (running[i] > 0) {
            ::kill(running[i], signal);
        }
    }
}

// Orders statuses by gravity, which their numbers do not follow: 4 (incomplete) ranks 1, while 2
// (usage) ranks 2. An unlisted status, such as 137 from a child killed by SIGKILL, ranks 4 like a
// failed save.
int rank(int status) {
    switch (status) {
        case kExitWritten:
            return 0;
        case kExitIncomplete:
            return 1;
        case kExitUsage:
            return 2;
        case kExitUnopened:
            return 3;
        case 128 + SIGINT:
        case 128 + SIGTERM:
            return 5;
        default:
            return 4;  // a file could not be saved, or the process failed otherwise
    }
}

// Copies what a job printed to the stream, and returns it.
std::string passOn(std::FILE* from, std::FILE* to) {
    std::string text;
    if (from == nullptr) {
        return text;
    }
    // The child wrote through a duplicate of this descriptor, and duplicates share one file
    // position, so without rewinding the read would begin at the end.
    std::rewind(from);
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, from)) > 0;) {
        text.append(buffer, n);
        std::fwrite(buffer, 1, n, to);
    }
    std::fflush(to);
    return text;
}

// The count of the job's summary line "Wrote N files to ...".
unsigned long long writtenCount(const std::string& out) {
    // The last match counts. In "Wrote 12 files", 6 skips "Wrote " and strtoull stops at the
    // space, giving 12; output without such a line adds 0.
    const auto at = out.rfind("Wrote ");
    return at == std::string::npos ? 0 : std::strtoull(out.c_str() + at + 6, nullptr, 10);
}

std::string selfPath() {
    char path[4096];
    const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
    return n > 0 ? std::string(path, static_cast<std::size_t>(n)) : std::string("orlenta");
}

// The pointers in argv lead into args, which must stay unchanged until posix_spawn returns. The
// redirections take effect in the child only, and with err null the child keeps the parent's
// standard error. Returns -1 on failure.
pid_t spawn(const std::vector<std::string>& args, std::FILE* out, std::FILE* err) {
    std::vector<char*> argv;
    for (const std::string& a : args) {
        argv.push_back(const_cast<char*>(a.c_str()));
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fileno(out), STDOUT_FILENO);
    if (err != nullptr) {
        posix_spawn_file_actions_adddup2(&actions, fileno(err), STDERR_FILENO);
    }
    pid_t pid = -1;
    const int failed = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return failed == 0 ? pid : -1;
}

// An environment variable that is set but empty counts as not given; a null variable means that
// only the option is looked for.
bool givenByHand(const Options& global, const std::string& option, const char* variable) {
    const char* set = variable != nullptr ? std::getenv(variable) : nullptr;
    return (set != nullptr && *set != '\0') ||
           std::find(global.hostArguments.begin(), global.hostArguments.end(), option) !=
               global.hostArguments.end();
}

}  // namespace

std::vector<std::string> sharedDecodeArguments(const Options& global, std::size_t sideBySide) {
    std::vector<std::string> args;
    if (sideBySide < 2) {
        return args;
    }
    const auto n = static_cast<std::uint64_t>(sideBySide);
    if (global.host.decodeWorkers > 0 &&
        !givenByHand(global, "--decode-workers", "ORLENTA_DECODE_WORKERS")) {
        // Rounded down but at least 1: 8 workers over 3 runs give 2 each, and 2 workers over 4
        // runs give 1 each.
        const auto share =
            std::max<std::uint64_t>(1, static_cast<std::uint64_t>(global.host.decodeWorkers) / n);
        args.insert(args.end(), {"--decode-workers", std::to_string(share)});
    }
    if (!givenByHand(global, "--decode-pool-mb", nullptr)) {
        constexpr std::uint64_t kSmallestPoolMb = 16;
        // The shift turns bytes into megabytes: a 256 MB pool over 3 runs gives 85 each, while 64
        // MB over 8 runs would give 8 and is raised to 16.
        const std::uint64_t share =
            std::max<std::uint64_t>(kSmallestPoolMb, (global.host.decodePoolBytes >> 20) / n);
        args.insert(args.end(), {"--decode-pool-mb", std::to_string(share)});
    }
    return args;
}

int worstStatus(int a, int b) {
    return rank(b) > rank(a) ? b : a;
}

int runExtractFiles(const ExtractOptions& o, const Options& global) {
    const std::string self = selfPath();
    const bool parallel = o.jobs > 1;
    std::vector<Job> jobs(o.files.size());
    for (std::size_t i = 0; i < jobs.size(); ++i) {
        jobs[i].file = o.files[i];
    }

    for (auto& pid : running) {
        pid = 0;
    }
    interruptedBy = 0;
    struct sigaction action {
    }, previousInt, previousTerm;
    action.sa_handler = forwardSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, &previousInt);
    sigaction(SIGTERM, &action, &previousTerm);

    int status = kExitWritten;
    unsigned long long total = 0;
    std::size_t next = 0, shown = 0, active = 0;
    // The share is based on how many runs can really overlap: 3 files with 8 jobs are divided by
    // 3, not 8.
    const std::vector<std::string> decodeShare = sharedDecodeArguments(
        global, parallel ? std::min(o.files.size(), static_cast<std::size_t>(o.jobs)) : 1);
    while (shown < jobs.size()) {
        while (!interruptedBy && active < static_cast<std::size_t>(o.jobs) && next < jobs.size()) {
            Job& job = jobs[next++];
            job.out.reset(std::tmpfile());
            // Jobs side by side keep what they say until their turn comes; one at a time, its
            // progress and messages show as they happen.
            if (parallel) {
                job.err.reset(std::tmpfile());
            }
            std::vector<std::string> args = {self};
            args.insert(args.end(), global.hostArguments.begin(), global.hostArguments.end());
            args.insert(args.end(), decodeShare.begin(), decodeShare.end());
            args.push_back("extract");
            ExtractOptions one = o;
            one.noProgress = o.noProgress || parallel;
            for (const std::string& a : singleFileArguments(one, job.file)) {
                args.push_back(a);
            }
            // A missing temporary file leaves pid at -1, so it is reported below just like a
            // failed spawn.
            if (job.out && (!parallel || job.err)) {
                job.pid = spawn(args, job.out.get(), job.err.get());
            }
            if (job.pid < 0) {
                std::fprintf(stderr, "orlenta: cannot start the extraction of %s\n",
                             job.file.c_str());
                job.done = true;
                job.status = kExitSaveFailed;
                continue;
            }
            for (auto& slot : running) {
                if (slot == 0) {
                    slot = job.pid;
                    break;
                }
            }
            ++active;
        }
        if (active > 0) {
            int raw = 0;
            const pid_t ended = ::waitpid(-1, &raw, 0);
            if (ended < 0) {
                // The handler is installed without SA_RESTART, so a signal wakes waitpid. The loop
                // then starts nothing new but keeps waiting for the children still running.
                if (errno == EINTR) {
                    continue;
                }
                // The children can no longer be waited for: what they did is unknown, so they
                // count as failed rather than as written.
                for (Job& job : jobs) {
                    if (job.pid > 0 && !job.done) {
                        job.done = true;
                        job.status = kExitSaveFailed;
                    }
                }
                break;
            }
            for (Job& job : jobs) {
                if (job.pid == ended && !job.done) {
                    job.done = true;
                    // Follows the shell's convention: a child ended by SIGINT (2) gives 130, one
                    // of the cases rank() lists.
                    job.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
                    --active;
                }
            }
            for (auto& slot : running) {
                if (slot == ended) {
                    slot = 0;
                }
            }
        }
        // Output goes out in the order of the files.
        while (shown < jobs.size() && jobs[shown].done) {
            Job& job = jobs[shown++];
            total += writtenCount(passOn(job.out.get(), stdout));
            passOn(job.err.get(), stderr);
            status = worstStatus(status, job.status);
        }
        if (interruptedBy && active == 0) {
            break;  // the files not started are left
        }
    }
    sigaction(SIGINT, &previousInt, nullptr);
    sigaction(SIGTERM, &previousTerm, nullptr);

    if (interruptedBy) {
        return 128 + interruptedBy;
    }
    if (!o.quiet) {
        std::printf("Total: %llu file%s written from %zu documents\n", total, total == 1 ? "" : "s",
                    jobs.size());
    }
    return status;
}

}  // namespace viewer::cli
