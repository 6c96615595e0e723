#include "checker/ending.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "checker/own_display.h"
#include "platform/process_list.h"

namespace vantelo {
namespace {

constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};

int wakeUp[2] = {-1, -1};  // a stop signal's number, from its handler to the thread that ends the run
pthread_t mainThread;
std::atomic<bool> parked = false;
volatile sig_atomic_t stoppedBy = 0;

// The folder of the run, once there is one: set once by the main thread.
std::string folder;
std::atomic<bool> folderSet = false;

void OnStopSignal(int signal) {
    const unsigned char number = static_cast<unsigned char>(signal);
    [[maybe_unused]] const ssize_t written = write(wakeUp[1], &number, 1);
}

// The main thread waits here while the run ends, so that it starts nothing
// (the toolkit, the engine, an X server) that would outlive it.
void Park(int) {
    parked = true;
    for (;;) pause();
}

// Ending the run took too long (a lock held by the parked thread, say): what
// is left ends as after a SIGKILL.
void OnOvertime(int) { _exit(128 + stoppedBy); }

int ParkSignal() { return SIGRTMIN + 1; }

// This process's descendants, the engine's processes and the sandbox around
// them, but not the private display and bus (ended in their own order) nor
// what they started (ended with them).
std::set<pid_t> EngineProcesses() {
    std::map<pid_t, std::vector<const ProcessEntry*>> children;
    const std::vector<ProcessEntry> all = ListProcesses();
    for (const ProcessEntry& p : all) children[p.parent].push_back(&p);
    std::set<pid_t> found;
    std::vector<pid_t> next{getpid()};
    while (!next.empty()) {
        const pid_t parent = next.back();
        next.pop_back();
        for (const ProcessEntry* child : children[parent]) {
            if (OfOwnDisplay(child->pid) || child->state == 'Z' || !found.insert(child->pid).second) continue;
            next.push_back(child->pid);
        }
    }
    return found;
}

void EndEngineProcesses() {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    for (std::set<pid_t> left = EngineProcesses(); !left.empty() && std::chrono::steady_clock::now() < end;
         left = EngineProcesses()) {
        // All held still first: an engine process that saw another end
        // before it would say so on the terminal the staff read.
        for (pid_t pid : left) kill(pid, SIGSTOP);
        for (pid_t pid : left) kill(pid, SIGKILL);
        // Reaped, so that the next look finds the killed ones gone.
        while (waitpid(-1, nullptr, WNOHANG) > 0) {}
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

[[noreturn]] void Stop(int signal) {
    stoppedBy = signal;
    struct sigaction overtime {};
    overtime.sa_handler = OnOvertime;
    sigaction(SIGALRM, &overtime, nullptr);
    alarm(5);
    pthread_kill(mainThread, ParkSignal());
    for (int i = 0; i < 100 && !parked; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EndEngineProcesses();
    EndOwnDisplay();
    if (folderSet) {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
    const std::string message = std::string("vantelo-check: stopped by SIG") + sigabbrev_np(signal) + "\n";
    [[maybe_unused]] const ssize_t written = write(STDERR_FILENO, message.data(), message.size());
    _exit(128 + signal);
}

void WaitForStop() {
    sigset_t stops;
    sigemptyset(&stops);
    for (int signal : kStopSignals) sigaddset(&stops, signal);
    pthread_sigmask(SIG_BLOCK, &stops, nullptr);  // their handlers run on the other threads
    for (;;) {
        unsigned char number = 0;
        if (read(wakeUp[0], &number, 1) == 1) Stop(number);
    }
}

}  // namespace

void EndOnSignals() {
    if (pipe2(wakeUp, O_CLOEXEC) != 0) return;
    mainThread = pthread_self();
    struct sigaction park {};
    park.sa_handler = Park;
    sigaction(ParkSignal(), &park, nullptr);
    std::thread(WaitForStop).detach();
    struct sigaction stop {};
    stop.sa_handler = OnStopSignal;
    stop.sa_flags = SA_RESTART;
    for (int signal : kStopSignals) {
        // A signal the caller has the check ignore (nohup, a background job's SIGINT) stays ignored.
        struct sigaction before {};
        sigaction(signal, nullptr, &before);
        if (before.sa_handler != SIG_IGN) sigaction(signal, &stop, nullptr);
    }
}

void IgnoreStopSignals() {
    for (int signal : kStopSignals) std::signal(signal, SIG_IGN);
}

void RemoveFolderAtEnd(const std::string& path) {
    folder = path;
    folderSet = true;
    int ended[2];
    if (pipe2(ended, O_CLOEXEC) != 0) return;
    // Waits for the end of the checker (its end of the pipe closes with it),
    // then removes the folder, again while the engine's last writes into it
    // may still come.
    const char* argv[] = {"sh",
                          "-c",
                          "read -r _; n=0; while [ -e \"$1\" ] && [ $n -lt 50 ]; do rm -rf -- \"$1\" 2>/dev/null; "
                          "[ -e \"$1\" ] && sleep 0.1; n=$((n + 1)); done",
                          "vantelo-check",
                          path.c_str(),
                          nullptr};
    const pid_t child = fork();
    if (child == 0) {
        // Only what is safe after a fork of a process with threads, until exec.
        if (fork() != 0) _exit(0);  // the keeper is no child of the checker's: nothing of it waits for the keeper
        setsid();
        dup2(ended[0], STDIN_FILENO);
        const int null = open("/dev/null", O_RDWR);
        dup2(null, STDOUT_FILENO);
        dup2(null, STDERR_FILENO);
        close_range(3, ~0U, 0);
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        execv("/bin/sh", const_cast<char**>(argv));
        _exit(127);
    }
    close(ended[0]);
    if (child > 0) waitpid(child, nullptr, 0);
    // ended[1] stays open to the end of the process, closed on exec in whatever it starts.
}

}  // namespace vantelo
