// SPDX-License-Identifier: GPL-3.0-or-later
// The forge's build steps: each step makes a few data files from content files and code. The
// steps are listed in one table, tools/forge/StepTable.cpp, one row per kind of step: its
// name, the files it makes, the content and the code it reads, and the function that builds
// it. A kind with many steps (the textures of a recipe table, the scenes found under content/)
// has a list function instead of outputs, which names one step per recipe; its build function
// reads `context.step->item` to know which.
//
// A step is rebuilt only when its key changes: the key covers its version string, the bytes of
// every input and code file, its output names and the keys of the steps it needs. Content
// inputs are read from the source tree the forge is pointed at (--source); code files from the
// tree the forge was built from, so a copy of the content builds with the forge's own code.
// The version string is for changes elsewhere (engine code) that the code list does not name.
#pragma once

#include "base/ByteWriter.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct StepContext;

using StepBuild = bool (*)(StepContext& context);  // false = failed; say why in context.error

struct ForgeStep {
    std::string name = {};                  // unique, shown in the progress lines
    std::string version = {};               // bump when the step's code makes different files
    std::vector<std::string> outputs = {};  // data names as the game asks for them ("gui\\air.tga")
    std::vector<std::string> inputs = {};   // content read: relative to the source root, or absolute
    std::vector<std::string> code = {};     // the forge's sources read: relative to its own tree
    std::vector<std::string> needs = {};    // steps that must be built first (their outputs are read)
    int item = 0;                           // which recipe of its kind the step makes
    StepBuild build = nullptr;
};

// The steps of a kind with many, found for a source tree: name, outputs, inputs and item of
// each (the table adds the kind's version, code and build function).
using StepList = std::vector<ForgeStep> (*)(const std::string& sourceRoot);

// One row of the step table.
struct StepKind {
    const char* name = "";                  // the step's name, or the kind's for a list
    const char* version = "1";
    std::vector<std::string> outputs = {};  // a single step's files; empty for a list
    std::vector<std::string> inputs = {};   // content read by every step of the kind
    std::vector<std::string> code = {};     // sources of the kind: its file and the helpers it uses
    std::vector<std::string> needs = {};
    StepBuild build = nullptr;
    StepList list = nullptr;                // set for a kind of many steps
};

// What a step's build function sees. Functions of one context are called by one thread only;
// steps run in parallel, so a build function touches no shared state but its own context.
struct StepContext {
    const ForgeStep* step = nullptr;
    std::string sourceRoot;  // the repository root (content/ lives under it)
    std::string dataRoot;    // the data folder being built
    std::string error;       // why the build failed, one line
    std::string previewRoot; // when set, painted pictures are also saved here as PNG files

    // Writes one of the step's declared outputs (by data name) into the data folder; a name the
    // step did not declare, or a write that fails, is an error.
    bool Write(const std::string& dataName, const std::vector<uint8_t>& bytes);
    // Reads a file relative to the source root (or absolute); false when it cannot be read.
    bool ReadSource(const std::string& path, std::vector<uint8_t>* bytes) const;
    bool ReadSourceText(const std::string& path, std::string* text) const;
    // Reads a data file made by a step this one needs.
    bool ReadData(const std::string& dataName, std::vector<uint8_t>* bytes) const;
    // Sets error and returns false, for `return context.Fail("...")`.
    bool Fail(const std::string& message);

    std::vector<std::string> written;  // data names written so far
};

// Every step of the table for a source tree, in table order. Two steps of one name are
// refused and reported when the forge starts.
std::vector<ForgeStep> ForgeSteps(const std::string& sourceRoot);
// The tree the forge was built from, where the code files of the steps are read.
const char* ForgeCodeRoot();

// One step per row of a recipe table whose rows name their step and their one output
// (`stepName`, `output`), the row's index as the step's item.
template <typename Recipe, size_t N>
std::vector<ForgeStep> RecipeSteps(const Recipe (&recipes)[N]) {
    std::vector<ForgeStep> steps;
    for (size_t i = 0; i < N; ++i) {
        steps.push_back(ForgeStep{.name = recipes[i].stepName, .outputs = {recipes[i].output},
                                  .item = static_cast<int>(i)});
    }
    return steps;
}

// The recipe a step of such a table makes; nullptr (and the context's error) for an item
// outside the table.
template <typename Recipe, size_t N>
const Recipe* StepRecipe(StepContext& context, const Recipe (&recipes)[N]) {
    const int item = context.step->item;
    if (item < 0 || static_cast<size_t>(item) >= N) {
        context.Fail("has no recipe " + std::to_string(item));
        return nullptr;
    }
    return &recipes[item];
}

// The path of a data name under a data folder: backslashes become slashes.
std::string DataPath(const std::string& dataRoot, const std::string& dataName);
// The path of a source file: relative paths are taken from the root given.
std::string SourcePath(const std::string& sourceRoot, const std::string& path);
// Writes a whole file through a temporary name and a rename, creating missing folders, so an
// interrupted build never leaves a half-written file under the final name.
bool WriteWholeFile(const std::string& path, const std::vector<uint8_t>& bytes);
