// SPDX-License-Identifier: GPL-3.0-or-later
// The forge's runner. A step's key (version, input bytes, output names, the keys of the steps
// it needs) is written into its stamp after a successful build; the next run rebuilds a step
// only when the key differs or one of its outputs is gone, so a build with nothing changed
// costs the hashing of the inputs and nothing else.
#include "tools/forge/Forge.h"

#include "base/WorkerCount.h"
#include "resources/DataFiles.h"

#include "tools/forge/Package.h"
#include "tools/forge/Steps.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <mutex>
#include <set>
#include <thread>

namespace {

namespace fs = std::filesystem;

// Takes a list of build steps through checking, ordering, key computation, selection and building.
// RunForge wraps each step in a StepRun, and the runs refer to one another by index into one
// vector, which therefore must not be reordered or resized once the indices are set. Keys are
// computed in dependency order, since a key takes in the keys of the needed steps. Selected runs
// found out of date become pending, and BuildPending shares them among worker threads that call
// BuildOne. The stamp BuildOne leaves is what IsOutOfDate reads on the next run.
enum StepState { STEP_UP_TO_DATE, STEP_PENDING, STEP_RUNNING, STEP_BUILT, STEP_FAILED };

// The working record of one step for one run of the forge. The step pointer refers into the vector
// held by RunForge, which has to outlive it.
struct StepRun {
    const ForgeStep* step = nullptr;
    std::vector<int> needs;   // indices of the steps it needs
    uint64_t key = 0;
    // Stays false when an input cannot be read or a needed step has no valid key; the key field
    // means nothing then.
    bool keyValid = false;
    std::string keyError;     // why no key could be made (an input is missing)
    // Runs left out by options.only keep this default, so the final count has to test the
    // selection as well as the state.
    StepState state = STEP_UP_TO_DATE;
    double seconds = 0;
    std::string error;
};

std::string HexKey(uint64_t key) {
    // Sixteen hex digits and the terminating zero. The zero padding gives each key one fixed
    // spelling, which matters because IsOutOfDate compares keys as text.
    char text[17];
    std::snprintf(text, sizeof(text), "%016llx", static_cast<unsigned long long>(key));
    return text;
}

uint64_t HashString(const std::string& text, uint64_t hash) {
    hash = HashBytes(text.data(), text.size(), hash);
    // HashBytes simply continues from the hash it is given, so without a separator "ab" then "c"
    // would hash the same as "a" then "bc".
    const uint8_t separator = 0;
    return HashBytes(&separator, 1, hash);
}

std::string StampPath(const ForgeOptions& options, const ForgeStep& step) {
    return options.stateRoot + "/" + step.name + ".stamp";
}

// A stamp is the key on its first line and then one output name per line.
bool ReadStamp(const std::string& path, std::string* key, std::vector<std::string>* outputs) {
    std::vector<uint8_t> bytes;
    if (!ReadFileBytes(path, &bytes)) {
        return false;
    }
    std::string text(bytes.begin(), bytes.end());
    size_t start = 0;
    bool first = true;
    // A stamp holding "k", "a.tga" and "b.tga" on three lines yields key "k" and two outputs. The
    // names are appended, so the caller passes an empty vector.
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        // A last line without a newline is still taken; start then moves past the end of the text
        // and the loop stops.
        if (end == std::string::npos) {
            end = text.size();
        }
        const std::string line = text.substr(start, end - start);
        if (first) {
            *key = line;
            first = false;
        } else if (!line.empty()) {
            outputs->push_back(line);
        }
        start = end + 1;
    }
    // An empty file has no key line and counts as no stamp.
    return !first;
}

bool WriteStamp(const std::string& path, uint64_t key, const ForgeStep& step) {
    std::string text = HexKey(key) + "\n";
    // One name per line, as ReadStamp expects, so an output name must not contain a newline.
    for (const std::string& output : step.outputs) {
        text += output + "\n";
    }
    return WriteWholeFile(path, std::vector<uint8_t>(text.begin(), text.end()));
}

// Checks names, needs and outputs of the steps, and that every data file the game reads
// is made; prints every problem found.
bool CheckRegistry(const std::vector<ForgeStep>& steps, std::map<std::string, int>* byName) {
    bool ok = true;
    std::map<std::string, std::string> outputOwner;
    for (size_t i = 0; i < steps.size(); ++i) {
        const ForgeStep& step = steps[i];
        if (step.name.empty() || step.build == nullptr) {
            std::fprintf(stderr, "forge: a step without a name or build function\n");
            ok = false;
            // The skipped step registers neither its name nor its outputs, so the checks below may
            // also report files and needs that depended on it.
            continue;
        }
        if (!byName->emplace(step.name, static_cast<int>(i)).second) {
            std::fprintf(stderr, "forge: two steps are named \"%s\"\n", step.name.c_str());
            ok = false;
        }
        for (const std::string& output : step.outputs) {
            // The first step to claim an output stays its owner, so each later claim is reported
            // against that one. Two owners would overwrite each other's file.
            auto [it, fresh] = outputOwner.emplace(output, step.name);
            if (!fresh) {
                std::fprintf(stderr, "forge: \"%s\" is made by both %s and %s\n", output.c_str(),
                             it->second.c_str(), step.name.c_str());
                ok = false;
            }
        }
    }
    // Every file the game asks for is made by some step (resources/DataFiles.h).
    for (const DataFile& file : kDataFiles) {
        if (outputOwner.find(file.name) == outputOwner.end()) {
            std::fprintf(stderr, "forge: no step makes \"%s\", which the game reads\n",
                         file.name);
            ok = false;
        }
    }
    // This needs a second pass, because a step may need one that is registered after it and byName
    // is complete only now.
    for (const ForgeStep& step : steps) {
        for (const std::string& need : step.needs) {
            if (byName->find(need) == byName->end()) {
                std::fprintf(stderr, "forge: %s needs the unknown step %s\n", step.name.c_str(),
                             need.c_str());
                ok = false;
            }
        }
    }
    return ok;
}

// Orders the steps so that every step comes after the steps it needs; false on a cycle.
bool OrderSteps(std::vector<StepRun>& runs, std::vector<int>* order) {
    // Depth-first search: a step is placed after all its needs. Meeting a step marked 1 again
    // means the path has come back to itself, as when a needs b and b needs a.
    std::vector<int> mark(runs.size(), 0);  // 0 new, 1 on the path, 2 placed
    bool ok = true;
    // A lambda cannot call itself by name, so it receives itself as the first argument.
    auto visit = [&](auto&& self, int i) -> void {
        if (mark[i] == 2 || !ok) {
            return;
        }
        if (mark[i] == 1) {
            std::fprintf(stderr, "forge: the steps needing %s form a cycle\n",
                         runs[i].step->name.c_str());
            // This also stops the remaining visits, so one cycle is reported per run. The order is
            // incomplete or wrong after that, and the caller must drop it.
            ok = false;
            return;
        }
        mark[i] = 1;
        for (int need : runs[i].needs) {
            self(self, need);
        }
        mark[i] = 2;
        order->push_back(i);
    };
    for (size_t i = 0; i < runs.size(); ++i) {
        visit(visit, static_cast<int>(i));
    }
    return ok;
}

// Folds everything that should cause a rebuild into one hash. The needed steps must have been
// through here already, which RunForge ensures by following the order from OrderSteps. The order
// of outputs, inputs and needs counts too, so rearranging a list also changes the key.
void ComputeKey(const ForgeOptions& options, std::vector<StepRun>& runs, int i) {
    StepRun& run = runs[i];
    const ForgeStep& step = *run.step;
    uint64_t hash = HashString(step.name, 0xcbf29ce484222325ull);
    hash = HashString(step.version, hash);
    for (const std::string& output : step.outputs) {
        hash = HashString(output, hash);
    }
    // Content from the source tree given, code from the tree the forge was built from.
    const struct {
        const std::vector<std::string>& files;
        std::string root;
    } lists[] = {{step.inputs, options.sourceRoot}, {step.code, ForgeCodeRoot()}};
    for (const auto& list : lists) {
        for (const std::string& input : list.files) {
            std::vector<uint8_t> bytes;
            if (!ReadFileBytes(SourcePath(list.root, input), &bytes)) {
                run.keyError = "cannot read its input \"" + SourcePath(list.root, input) + "\"";
                // Returning early leaves keyValid false, which passes on to the steps that need
                // this one.
                return;
            }
            // The name goes in with the content, so an input that is renamed but otherwise
            // unchanged still gives a new key.
            hash = HashString(input, hash);
            hash = HashBytes(bytes.data(), bytes.size(), hash);
        }
    }
    for (int need : run.needs) {
        if (!runs[need].keyValid) {
            run.keyError = "needs " + runs[need].step->name + ", which cannot be built";
            return;
        }
        // A changed input thus reaches every later step in the chain: if b needs a, an edit to an
        // input of a changes the key of a and through it the key of b.
        hash = HashBytes(&runs[need].key, sizeof(runs[need].key), hash);
    }
    run.key = hash;
    run.keyValid = true;
}

// Out of date: no stamp, another key, or an output missing. Outputs the stamp lists that the
// step no longer makes are deleted, so renamed files do not linger in the data folder.
bool IsOutOfDate(const ForgeOptions& options, const StepRun& run) {
    std::string key;
    std::vector<std::string> stamped;
    if (!ReadStamp(StampPath(options, *run.step), &key, &stamped)) {
        return true;
    }
    // The old names are known only from the stamp, which BuildOne removes, so this cleanup has to
    // come before the build.
    for (const std::string& old : stamped) {
        const std::vector<std::string>& outputs = run.step->outputs;
        if (std::find(outputs.begin(), outputs.end(), old) == outputs.end()) {
            // The error code overload does not throw, and its result is ignored: a file that is
            // already gone needs no deleting.
            std::error_code ec;
            fs::remove(DataPath(options.dataRoot, old), ec);
        }
    }
    if (key != HexKey(run.key)) {
        return true;
    }
    for (const std::string& output : run.step->outputs) {
        std::error_code ec;
        // Only the presence of the file is tested, not its content, so an output edited by hand
        // does not trigger a rebuild. An error while looking counts as missing.
        if (!fs::is_regular_file(DataPath(options.dataRoot, output), ec)) {
            return true;
        }
    }
    return false;
}

// Builds one step and records state, error and time in its run. The stamp is removed first and
// written last, so a build that is interrupted midway leaves none and the step is out of date next
// time.
void BuildOne(const ForgeOptions& options, StepRun& run) {
    const auto start = std::chrono::steady_clock::now();
    StepContext context;
    context.step = run.step;
    context.sourceRoot = options.sourceRoot;
    context.dataRoot = options.dataRoot;
    context.previewRoot = options.previewRoot;
    // A stale stamp must not survive a failed build.
    std::error_code ec;
    fs::remove(StampPath(options, *run.step), ec);
    bool ok = run.step->build(context);
    if (ok) {
        // Checks the names the step recorded as written, not the files on disk, so a build
        // function that forgets a declared output fails here and gets no stamp.
        for (const std::string& output : run.step->outputs) {
            if (std::find(context.written.begin(), context.written.end(), output) ==
                context.written.end()) {
                ok = context.Fail("did not write \"" + output + "\"");
                break;
            }
        }
    }
    if (ok && !WriteStamp(StampPath(options, *run.step), run.key, *run.step)) {
        ok = context.Fail("cannot write its stamp");
    }
    // This is filled in after a success too, but report prints it only for runs that were not
    // built.
    run.error = context.error.empty() ? "failed" : context.error;
    run.state = ok ? STEP_BUILT : STEP_FAILED;
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Builds every pending step on `jobs` threads. A step starts once every step it needs is built
// or up to date; a failed need fails it without building.
void BuildPending(const ForgeOptions& options, std::vector<StepRun>& runs, int jobs) {
    std::mutex mutex;
    std::condition_variable changed;
    // Counted before any worker starts, so the total in the progress lines stays fixed while
    // pending runs change state.
    int total = 0;
    for (const StepRun& run : runs) {
        total += run.state == STEP_PENDING ? 1 : 0;
    }
    int finished = 0;
    // Call this with the mutex held: it changes the shared counter, and the lock keeps the
    // progress lines in counting order.
    auto report = [&](const StepRun& run) {
        ++finished;
        if (run.state == STEP_BUILT) {
            std::printf("forge [%d/%d] %s (%.2f s)\n", finished, total, run.step->name.c_str(),
                        run.seconds);
        } else {
            std::printf("forge [%d/%d] %s FAILED: %s\n", finished, total, run.step->name.c_str(),
                        run.error.c_str());
        }
        std::fflush(stdout);
    };
    auto worker = [&]() {
        std::unique_lock<std::mutex> lock(mutex);
        for (;;) {
            int chosen = -1;
            bool anyPending = false;
            // Scans in registration order and takes the first pending run whose needs are all
            // built or up to date. The order from OrderSteps is not needed here.
            for (size_t i = 0; i < runs.size() && chosen < 0; ++i) {
                StepRun& run = runs[i];
                if (run.state != STEP_PENDING) {
                    continue;
                }
                anyPending = true;
                bool ready = true;
                for (int need : run.needs) {
                    const StepState s = runs[need].state;
                    if (s == STEP_FAILED) {
                        run.state = STEP_FAILED;
                        run.error = "needs " + runs[need].step->name + ", which failed";
                        report(run);
                        changed.notify_all();
                        ready = false;
                        break;
                    }
                    if (s == STEP_PENDING || s == STEP_RUNNING) {
                        ready = false;
                    }
                }
                if (ready && run.state == STEP_PENDING) {
                    chosen = static_cast<int>(i);
                }
            }
            if (chosen < 0) {
                // No run becomes pending once the workers have started, so a scan that meets none
                // means there is nothing left to take, even if others are still building.
                if (!anyPending) {
                    return;
                }
                changed.wait(lock);
                continue;
            }
            // Marked before the lock is released, so that no other worker picks the same step.
            runs[chosen].state = STEP_RUNNING;
            // Building under the lock would let only one step run at a time.
            lock.unlock();
            BuildOne(options, runs[chosen]);
            lock.lock();
            report(runs[chosen]);
            // A finished step may have made several others ready, so all waiting workers are woken
            // to scan again.
            changed.notify_all();
        }
    };
    std::vector<std::thread> threads;
    for (int t = 0; t < jobs; ++t) {
        threads.emplace_back(worker);
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
}

// Marks the named steps and everything they need; false when a name is unknown.
bool SelectOnly(const ForgeOptions& options, const std::map<std::string, int>& byName,
                const std::vector<StepRun>& runs, std::vector<bool>* selected) {
    // Walks the needs with an explicit stack. If c needs b and b needs a, naming c selects all
    // three. The vector must come in all false, since a step already marked is skipped along with
    // its needs.
    std::vector<int> stack;
    for (const std::string& name : options.only) {
        auto it = byName.find(name);
        if (it == byName.end()) {
            std::fprintf(stderr, "forge: no step is named \"%s\"\n", name.c_str());
            return false;
        }
        stack.push_back(it->second);
    }
    while (!stack.empty()) {
        const int i = stack.back();
        stack.pop_back();
        // A step needed by several others is pushed more than once but expanded only the first
        // time.
        if ((*selected)[i]) {
            continue;
        }
        (*selected)[i] = true;
        stack.insert(stack.end(), runs[i].needs.begin(), runs[i].needs.end());
    }
    return true;
}

}  // namespace

// The hash argument is the running state, so feeding data in pieces gives the same result as
// feeding it at once. With size 0 it comes back unchanged.
uint64_t HashBytes(const void* data, size_t size, uint64_t hash) {
    const uint8_t* p = static_cast<const uint8_t*>(data);
    for (size_t i = 0; i < size; ++i) {
        hash ^= p[i];
        hash *= 0x100000001b3ull;
    }
    return hash;
}

int RunForge(const ForgeOptions& options) {
    const auto start = std::chrono::steady_clock::now();
    const std::vector<ForgeStep> steps = ForgeSteps(options.sourceRoot);
    std::map<std::string, int> byName;
    // A broken registry ends the run before any folder is created or any output touched.
    if (!CheckRegistry(steps, &byName)) {
        return 1;
    }
    std::vector<StepRun> runs(steps.size());
    for (size_t i = 0; i < steps.size(); ++i) {
        runs[i].step = &steps[i];
        for (const std::string& need : steps[i].needs) {
            // CheckRegistry has confirmed that each need exists; for an unknown name, operator[]
            // would insert index 0 and quietly point at the first step.
            runs[i].needs.push_back(byName[need]);
        }
    }
    std::vector<int> order;
    if (!OrderSteps(runs, &order)) {
        return 1;
    }
    // Without a list of names every step is selected; with one, all start out false and SelectOnly
    // marks them.
    std::vector<bool> selected(runs.size(), options.only.empty());
    if (!options.only.empty() && !SelectOnly(options, byName, runs, &selected)) {
        return 1;
    }
    std::error_code ec;
    fs::create_directories(options.dataRoot, ec);
    fs::create_directories(options.stateRoot, ec);
    if (!options.previewRoot.empty()) {
        fs::create_directories(options.previewRoot, ec);
    }

    int failed = 0;
    for (int i : order) {
        // Comes before the selection test, so keys are made for all steps, and a missing input of
        // an unselected step does not count as a failure.
        ComputeKey(options, runs, i);
        if (!selected[i]) {
            continue;
        }
        // Such a run never becomes pending, so the workers do not print it; it is reported and
        // counted here instead.
        if (!runs[i].keyValid) {
            runs[i].state = STEP_FAILED;
            std::printf("forge: %s FAILED: %s\n", runs[i].step->name.c_str(),
                        runs[i].keyError.c_str());
            ++failed;
        } else if (options.force || IsOutOfDate(options, runs[i])) {
            runs[i].state = STEP_PENDING;
        }
    }
    // --jobs, else the job count of a make that runs the forge, else the CPUs this process may
    // use (HALVEK_JOBS overrides that).
    int jobs = options.jobs;
    if (jobs <= 0) {
        jobs = static_cast<int>(JobsFromMakeFlags(std::getenv("MAKEFLAGS")));
    }
    if (jobs <= 0) {
        jobs = static_cast<int>(WorkerCount());
    }
    // At least one thread is required, or pending steps would never be built.
    jobs = std::clamp(jobs, 1, 64);
    BuildPending(options, runs, jobs);

    int built = 0;
    int upToDate = 0;
    for (size_t i = 0; i < runs.size(); ++i) {
        if (!selected[i]) {
            continue;
        }
        built += runs[i].state == STEP_BUILT ? 1 : 0;
        upToDate += runs[i].state == STEP_UP_TO_DATE ? 1 : 0;
        // Runs without a valid key were already counted in the loop above, so testing keyValid
        // keeps them from being counted twice.
        failed += runs[i].state == STEP_FAILED && runs[i].keyValid ? 1 : 0;
    }
    // The package is left alone when a step failed, or when nothing was built and it already
    // exists. If the existence check itself fails, the file is taken as absent and written.
    if (failed == 0 && !options.packFile.empty() && (built > 0 || !fs::exists(options.packFile, ec))) {
        std::vector<std::string> names;
        // Lists the outputs of all steps, including those outside options.only, so a partial build
        // still asks for a complete package.
        for (const ForgeStep& step : steps) {
            names.insert(names.end(), step.outputs.begin(), step.outputs.end());
        }
        if (!PackDataFolder(options.dataRoot, names, options.packFile)) {
            std::printf("forge: cannot write the package \"%s\"\n", options.packFile.c_str());
            ++failed;
        } else {
            std::printf("forge: packed %zu files into %s\n", names.size(), options.packFile.c_str());
        }
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("forge: %d built, %d up to date, %d failed (%.2f s)\n", built, upToDate, failed,
                seconds);
    return failed == 0 ? 0 : 1;
}
