// SPDX-License-Identifier: GPL-3.0-or-later
// The real program where its window cannot be made as asked: a Wayland driver asked for with
// no compositor falls back to the X display that is there, saying so in one line; with no
// display at all the game ends at once with status 1 and SDL's reasons on standard error; a
// message box that is up ends, with every process of it, at the first SIGTERM. And the window
// carries the game's icon for task bars and window lists.
#include "tests/core/GameProcess.h"
#include "tests/install/ProgramRun.h"

#include <dirent.h>
#include <sys/prctl.h>

#include <algorithm>

namespace {

using gameprocess::Clock;
using gameprocess::GameFolder;
using gameprocess::PrivateDisplay;
using gameprocess::SecondsSince;

// The environment of a game run on the private display: software GL, no sound device. The
// strings must outlive the start.
std::vector<EnvSetting> OnDisplay(const std::string& display, const std::string& home) {
    return {{"DISPLAY", display.c_str()}, {"WAYLAND_DISPLAY", nullptr},
            {"XDG_RUNTIME_DIR", home.c_str()}, {"HOME", home.c_str()},
            {"SDL_VIDEODRIVER", nullptr}, {"LIBGL_ALWAYS_SOFTWARE", "1"},
            {"GALLIUM_DRIVER", "llvmpipe"}, {"SDL_AUDIODRIVER", "dummy"},
            {"ALSOFT_DRIVERS", "null"}, {"HALVEK_JOBS", "2"}};
}

std::vector<std::string> LinesWith(const std::string& text, const std::string& part) {
    std::vector<std::string> found;
    for (const std::string& line : Lines(text)) {
        if (line.find(part) != std::string::npos) {
            found.push_back(line);
        }
    }
    return found;
}

// What a command prints, standard error left out.
std::string Output(const std::string& command) {
    std::string text;
    FILE* pipe = popen((command + " 2>/dev/null").c_str(), "r");
    if (pipe == nullptr) {
        return text;
    }
    char chunk[1024];
    size_t count = 0;
    while ((count = std::fread(chunk, 1, sizeof chunk, pipe)) > 0) {
        text.append(chunk, count);
    }
    pclose(pipe);
    return text;
}

// The ids of the windows on the display whose name is exactly `name`, one a line. From the
// window tree, which lists SDL's message box too (xdotool's search does not find it).
std::string WindowsNamed(const std::string& display, const std::string& name) {
    const std::string tree =
        Output("DISPLAY=" + display + " timeout 10 xwininfo -root -tree");
    std::string ids;
    for (const std::string& line : Lines(tree)) {
        if (line.find(" \"" + name + "\": ") == std::string::npos) {
            continue;
        }
        std::istringstream words(line);
        std::string id;
        words >> id;
        ids += id + "\n";
    }
    return ids;
}

// Waits until a window of that name is there; its id, or empty after `seconds`.
std::string WaitForWindow(const std::string& display, const std::string& name, double seconds) {
    const Clock::time_point start = Clock::now();
    while (SecondsSince(start) < seconds) {
        const std::string ids = WindowsNamed(display, name);
        if (!ids.empty()) {
            return ids.substr(0, ids.find('\n'));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return "";
}

// Fields of /proc/<pid>/stat after the command name: state, parent, process group.
struct ProcessState {
    char state = '?';
    pid_t parent = 0;
    pid_t group = 0;
};

bool ReadState(pid_t pid, ProcessState* out) {
    const std::string stat = ReadText("/proc/" + std::to_string(pid) + "/stat");
    const size_t close = stat.rfind(')');
    if (close == std::string::npos) {
        return false;
    }
    std::istringstream fields(stat.substr(close + 2));
    return static_cast<bool>(fields >> out->state >> out->parent >> out->group);
}

// Every live process (not a zombie) for which `match` holds.
template <typename Match>
std::vector<pid_t> Processes(Match match) {
    std::vector<pid_t> found;
    DIR* proc = opendir("/proc");
    if (proc == nullptr) {
        return found;
    }
    while (const dirent* entry = readdir(proc)) {
        const pid_t pid = static_cast<pid_t>(std::atoi(entry->d_name));
        ProcessState state;
        if (pid > 0 && ReadState(pid, &state) && state.state != 'Z' && match(pid, state)) {
            found.push_back(pid);
        }
    }
    closedir(proc);
    return found;
}

TEST(StartUpFailure, WaylandWithoutACompositorFallsBackToTheXDisplay) {
    PrivateDisplay display;
    ASSERT_TRUE(display.Start("1024x768x24"));
    GameFolder folder;
    ASSERT_FALSE(folder.root.empty());
    const std::string home = folder.root.string();
    std::vector<EnvSetting> env = OnDisplay(display.name, home);
    env.push_back({"SDL_VIDEODRIVER", "wayland"});
    const std::string log = (folder.root / "log").string();
    const pid_t pid = StartProgram({kGame, "+SCREENSHOT"}, folder.root.string(), env, log);
    ASSERT_GT(pid, 0);
    // The window comes up on X11 and draws: the screenshot asked for is written.
    EXPECT_TRUE(WaitForFile((folder.root / "screenshots/halvek2-0001.png").string(), 60000))
        << ReadText(log);
    kill(pid, SIGTERM);
    EXPECT_EQ(WaitForExit(pid, 30000), 0) << ReadText(log);
    const std::vector<std::string> fallback = LinesWith(ReadText(log), "video driver");
    ASSERT_EQ(fallback.size(), 1u) << ReadText(log);
    EXPECT_NE(fallback[0].find("wayland"), std::string::npos) << fallback[0];
    EXPECT_NE(fallback[0].find("using x11"), std::string::npos) << fallback[0];
}

TEST(StartUpFailure, NoDisplayAtAllEndsAtOnceWithSdlsReasons) {
    GameFolder folder;
    ASSERT_FALSE(folder.root.empty());
    const std::string home = folder.root.string();
    const std::string log = (folder.root / "log").string();
    const Clock::time_point start = Clock::now();
    const pid_t pid = StartProgram({kGame}, home,
                                   {{"DISPLAY", nullptr}, {"WAYLAND_DISPLAY", nullptr},
                                    {"SDL_VIDEODRIVER", nullptr}, {"XDG_RUNTIME_DIR", home.c_str()},
                                    {"HOME", home.c_str()}},
                                   log);
    ASSERT_GT(pid, 0);
    const int status = WaitForExit(pid, 30000);
    const double took = SecondsSince(start);
    EXPECT_EQ(status, 1) << ReadText(log);
    EXPECT_LT(took, 2.0);
    // One line says what failed, with the reason SDL gave for each driver it tried.
    const std::vector<std::string> reason = LinesWith(ReadText(log), "No display");
    ASSERT_EQ(reason.size(), 1u) << ReadText(log);
    EXPECT_NE(reason[0].find("x11 not available"), std::string::npos) << reason[0];
    EXPECT_NE(reason[0].find("wayland not available"), std::string::npos) << reason[0];
    // SDL's window-less stand-in was not used instead: nothing was drawn, nothing saved.
    EXPECT_FALSE(fs::exists(folder.root / "config.hbt"));
}

TEST(StartUpFailure, OneSigtermEndsTheGameWhileItsMessageBoxIsUp) {
    // Processes of the box orphaned by the game's end come to this test, which can then see
    // them and reap them.
    ASSERT_EQ(prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
    struct SubreaperOff {
        ~SubreaperOff() { prctl(PR_SET_CHILD_SUBREAPER, 0); }
    } subreaperOff;
    PrivateDisplay display;
    ASSERT_TRUE(display.Start("1024x768x24"));
    Scratch scratch;   // no data folder: the game shows why in a box
    const std::string log = scratch / "log";
    const pid_t pid =
        StartProgram({kGame}, scratch.path, OnDisplay(display.name, scratch.path), log);
    ASSERT_GT(pid, 0);
    const std::string box = WaitForWindow(display.name, "Halvek2", 60.0);
    ASSERT_FALSE(box.empty()) << ReadText(log);
    EXPECT_NE(ReadText(log).find("The data folder \"data\" was not found"), std::string::npos);
    // The box's processes: the game's children and their groups.
    std::vector<pid_t> groups;
    for (pid_t child : Processes([pid](pid_t, const ProcessState& s) { return s.parent == pid; })) {
        ProcessState state;
        if (ReadState(child, &state)) {
            groups.push_back(state.group);
        }
    }
    ASSERT_FALSE(groups.empty());

    ASSERT_EQ(kill(pid, SIGTERM), 0);
    EXPECT_EQ(WaitForExit(pid, 10000), 1) << ReadText(log);
    // Nothing of the box is left: no process of its groups, no window.
    const Clock::time_point end = Clock::now();
    std::vector<pid_t> left;
    do {
        while (waitpid(-1, nullptr, WNOHANG) > 0) {
        }
        left = Processes([&groups](pid_t, const ProcessState& s) {
            return std::find(groups.begin(), groups.end(), s.group) != groups.end();
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    } while (!left.empty() && SecondsSince(end) < 10.0);
    EXPECT_TRUE(left.empty()) << left.size() << " processes of the box left, pid " << left[0];
    for (pid_t stray : left) {
        kill(stray, SIGKILL);
    }
    EXPECT_EQ(WindowsNamed(display.name, "Halvek2"), "");
}

TEST(StartUpFailure, TheWindowCarriesTheGamesIcon) {
    PrivateDisplay display;
    ASSERT_TRUE(display.Start("1024x768x24"));
    GameFolder folder;
    ASSERT_FALSE(folder.root.empty());
    const std::string log = (folder.root / "log").string();
    const std::string home = folder.root.string();
    const pid_t pid = StartProgram({kGame}, home, OnDisplay(display.name, home), log);
    ASSERT_GT(pid, 0);
    const std::string window = WaitForWindow(display.name, "Halvek2", 60.0);
    ASSERT_FALSE(window.empty()) << ReadText(log);
    // SDL hands the picture to the window as _NET_WM_ICON: its width, height, then the pixels.
    const std::string icon =
        Output("DISPLAY=" + display.name + " timeout 10 xprop -id " + window + " _NET_WM_ICON");
    kill(pid, SIGTERM);
    EXPECT_EQ(WaitForExit(pid, 30000), 0) << ReadText(log);
    EXPECT_NE(icon.find("Icon (64 x 64)"), std::string::npos) << icon.substr(0, 200);
    EXPECT_EQ(ReadText(log).find("window's icon"), std::string::npos) << ReadText(log);
}

}  // namespace
