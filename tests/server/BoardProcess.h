// SPDX-License-Identifier: GPL-3.0-or-later
// The board as its tests run it: a scratch folder per test, the real halvek2-board program
// started on a free loopback port (the port it prints), a scratch PostgreSQL cluster made
// with initdb and pg_ctl inside that folder, HTTP requests from cpp-httplib's client, and
// waits that end on what they wait for (a line, a state), bounded by a time-out.
//
// PostgreSQL refuses to run as root: when the tests run as root, the cluster's programs run
// as the `postgres` user that Debian's package makes (through runuser), in a folder handed to
// that user. Its password lives in a password file (PGPASSFILE), never on a command line.
#pragma once

#include <gtest/gtest.h>

#include <httplib.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <pwd.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace board_test {

namespace fs = std::filesystem;

// Paths from the build folder, the tests' working folder.
inline const std::string kBoardProgram = "server/halvek2-board";
inline const std::string kReplayProgram = "tools/replay/replay";
inline const std::string kLevels = "data";
inline const std::string kProofs = std::string(HALVEK_SOURCE_DIR) + "/content/levels";

// A fresh folder under /tmp, removed with everything in it however the test ends.
struct Scratch {
    std::string path;
    Scratch() {
        char name[] = "/tmp/halvek2_board_XXXXXX";
        if (mkdtemp(name) != nullptr) {
            path = name;
        }
    }
    ~Scratch() {
        std::error_code ignored;
        fs::remove_all(path, ignored);
    }
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;
    std::string operator/(const std::string& leaf) const { return path + "/" + leaf; }
};

inline std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

inline void WriteText(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

// Waits until done() holds, checking every 20 ms; false after timeoutMs.
inline bool WaitUntil(const std::function<bool()>& done, int timeoutMs) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

// A loopback port nothing listens on at the moment of asking.
inline int FreePort() {
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a = {};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof a;
    int port = 0;
    if (bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        getsockname(s, reinterpret_cast<sockaddr*>(&a), &length) == 0) {
        port = ntohs(a.sin_port);
    }
    close(s);
    return port;
}

// Starts args (args[0] the program) with its output in log; `env` entries are NAME=VALUE.
inline pid_t Start(const std::vector<std::string>& args, const std::string& log,
                   const std::vector<std::string>& env = {}) {
    const pid_t pid = fork();
    if (pid != 0) {
        return pid;
    }
    const int out = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (out >= 0) {
        dup2(out, 1);
        dup2(out, 2);
        close(out);
    }
    for (const std::string& e : env) {
        putenv(const_cast<char*>(e.c_str()));
    }
    std::vector<char*> argv;
    for (const std::string& a : args) {
        argv.push_back(const_cast<char*>(a.c_str()));
    }
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
}

// The exit status, -1 after a signal, -2 when it had to be killed after timeoutMs.
inline int WaitForExit(pid_t pid, int timeoutMs) {
    int status = 0;
    if (WaitUntil([&] { return waitpid(pid, &status, WNOHANG) == pid; }, timeoutMs)) {
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    return -2;
}

// A command's exit status and everything it printed.
struct Ran {
    int status = -1;
    std::string output;
};
inline Ran RunCommand(const std::vector<std::string>& args, const std::string& log, int timeoutMs = 60000,
                      const std::vector<std::string>& env = {}) {
    Ran ran;
    const pid_t pid = Start(args, log, env);
    ran.status = pid > 0 ? WaitForExit(pid, timeoutMs) : -3;
    ran.output = ReadText(log);
    return ran;
}

// The real board program, stopped with SIGTERM (then SIGKILL) when the test ends.
struct BoardProcess {
    pid_t pid = -1;
    int port = 0;
    std::string log;

    // Starts the board with the arguments after the program's name and waits for the port it
    // listens on (or, for a worker, its first line). False when it ends or says nothing.
    bool Start(const std::vector<std::string>& args, const std::string& logPath,
               const std::vector<std::string>& env = {}, bool serves = true) {
        log = logPath;
        std::vector<std::string> all = {kBoardProgram};
        all.insert(all.end(), args.begin(), args.end());
        pid = board_test::Start(all, log, env);
        const std::regex listening(R"(listening on http://127\.0\.0\.1:(\d+))");
        return WaitUntil(
            [&] {
                const std::string text = ReadText(log);
                std::smatch m;
                if (serves && std::regex_search(text, m, listening)) {
                    port = std::stoi(m[1]);
                    return true;
                }
                return (!serves && text.find(" workers on the ") != std::string::npos) || !Running();
            },
            60000) &&
               Running();
    }
    bool Running() const {
        return pid > 0 && kill(pid, 0) == 0 && waitpid(pid, nullptr, WNOHANG) == 0;
    }
    std::string Output() const { return ReadText(log); }
    // SIGTERM and the exit status.
    int Stop() {
        if (pid <= 0) {
            return -3;
        }
        kill(pid, SIGTERM);
        const int status = WaitForExit(pid, 30000);
        pid = -1;
        return status;
    }
    void Kill() {
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
            pid = -1;
        }
    }
    ~BoardProcess() {
        if (pid > 0) {
            Stop();
        }
    }
    std::unique_ptr<httplib::Client> Client() const {
        auto client = std::make_unique<httplib::Client>("127.0.0.1", port);
        client->set_connection_timeout(5, 0);
        client->set_read_timeout(30, 0);
        return client;
    }
};

// A scratch PostgreSQL cluster in folder/pg on a free loopback port, stopped at the end.
struct PostgresCluster {
    std::string folder;
    std::string data;
    std::string bin;
    std::string passFile;
    std::string url;
    int port = 0;
    bool started = false;
    bool asPostgres = false;  // running as root: the cluster runs as the postgres user
    std::string why;          // why it did not start

    // The Debian cluster programs of the newest PostgreSQL installed.
    static std::string FindBin() {
        std::string best;
        std::error_code ec;
        for (const auto& entry : fs::directory_iterator("/usr/lib/postgresql", ec)) {
            const std::string candidate = entry.path().string() + "/bin";
            if (fs::exists(candidate + "/initdb") && candidate > best) {
                best = candidate;
            }
        }
        return best;
    }

    std::vector<std::string> As(std::vector<std::string> command) const {
        if (!asPostgres) {
            return command;
        }
        command.insert(command.begin(), {"runuser", "-u", "postgres", "--"});
        return command;
    }

    bool Start(const std::string& scratch) {
        folder = scratch;
        data = folder + "/pg";
        bin = FindBin();
        if (bin.empty()) {
            why = "no PostgreSQL under /usr/lib/postgresql (scripts/setup installs it)";
            return false;
        }
        asPostgres = geteuid() == 0;
        const std::string password = "board-" + std::to_string(getpid()) + "-" + std::to_string(std::rand());
        WriteText(folder + "/pw", password + "\n");
        fs::create_directories(data);
        if (asPostgres) {
            const passwd* user = getpwnam("postgres");
            if (user == nullptr) {
                why = "running as root and there is no postgres user";
                return false;
            }
            for (const std::string& p : {folder, data, folder + "/pw"}) {
                if (chown(p.c_str(), user->pw_uid, user->pw_gid) != 0) {
                    why = "cannot hand " + p + " to the postgres user";
                    return false;
                }
            }
        }
        chmod(data.c_str(), 0700);
        const Ran init = RunCommand(As({bin + "/initdb", "-D", data, "-U", "board", "--auth=scram-sha-256",
                                        "--pwfile=" + folder + "/pw", "-E", "UTF8", "--locale=C.UTF-8"}),
                                    folder + "/initdb.log", 120000);
        if (init.status != 0) {
            why = "initdb failed: " + init.output;
            return false;
        }
        for (int attempt = 0; attempt < 5 && !started; ++attempt) {
            port = FreePort();
            const std::string options = "-c listen_addresses=127.0.0.1 -c port=" + std::to_string(port) +
                                        " -c unix_socket_directories=" + folder + " -c max_connections=100" +
                                        " -c fsync=off";
            const Ran ctl = RunCommand(As({bin + "/pg_ctl", "-D", data, "-l", data + "/server.log", "-w", "-t", "60",
                                           "-o", options, "start"}),
                                       folder + "/pg_ctl.log", 90000);
            started = ctl.status == 0;
            why = started ? "" : "pg_ctl start failed: " + ctl.output + ReadText(data + "/server.log");
        }
        if (!started) {
            return false;
        }
        passFile = folder + "/pgpass";
        WriteText(passFile, "127.0.0.1:" + std::to_string(port) + ":*:board:" + password + "\n");
        chmod(passFile.c_str(), 0600);
        url = "postgresql://board@127.0.0.1:" + std::to_string(port) + "/postgres";
        return true;
    }

    // The environment a client of this cluster needs: the password file.
    std::vector<std::string> Env() const { return {"PGPASSFILE=" + passFile}; }

    ~PostgresCluster() {
        if (started) {
            RunCommand(As({bin + "/pg_ctl", "-D", data, "-m", "immediate", "-w", "stop"}), folder + "/stop.log", 60000);
        }
    }
};

// Sets PGPASSFILE for this process (the store in the test itself) and puts it back after.
struct PassFileForThisProcess {
    std::string old;
    bool had = false;
    explicit PassFileForThisProcess(const std::string& path) {
        const char* value = std::getenv("PGPASSFILE");
        had = value != nullptr;
        old = had ? value : "";
        setenv("PGPASSFILE", path.c_str(), 1);
    }
    ~PassFileForThisProcess() {
        if (had) {
            setenv("PGPASSFILE", old.c_str(), 1);
        } else {
            unsetenv("PGPASSFILE");
        }
    }
};

// The shipped proofs, content/levels/NN.hdm, in order.
inline std::vector<std::string> ProofFiles() {
    std::vector<std::string> proofs;
    for (int n = 1; n <= 99; ++n) {
        char name[16];
        std::snprintf(name, sizeof name, "/%02d.hdm", n);
        if (!fs::exists(kProofs + name)) {
            break;
        }
        proofs.push_back(kProofs + name);
    }
    return proofs;
}

}  // namespace board_test
