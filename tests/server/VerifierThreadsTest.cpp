// SPDX-License-Identifier: GPL-3.0-or-later
// The verifier on several threads at once: every thread plays every shipped proof in its own
// simulation (as the board plays its proofs, from their own start), and each verdict (state,
// finish tick, splits) is the one a single thread gives, whatever the other threads are
// playing at the same moment.
#include "server/Verifier.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::vector<std::string> ProofTexts() {
    std::vector<std::string> texts;
    for (int n = 1; n <= 99; ++n) {
        char name[16];
        std::snprintf(name, sizeof name, "%02d.hdm", n);
        const fs::path path = fs::path(HALVEK_SOURCE_DIR) / "content/levels" / name;
        if (!fs::exists(path)) {
            break;
        }
        std::ifstream in(path, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        texts.push_back(text.str());
    }
    return texts;
}

// What a verdict says, as one comparable line.
std::string Summary(const Verdict& v) {
    std::string s = std::to_string(v.state) + " " + v.levelHash + " " + std::to_string(v.timing.finishTick);
    for (const RunSplit& split : v.timing.splits) {
        s += " " + std::to_string(split.kind) + ":" + std::to_string(split.tick);
    }
    return s + " " + v.reason;
}

TEST(VerifierThreads, EveryThreadGivesTheVerdictsOfOne) {
    std::string error;
    ASSERT_TRUE(VerifierStart("data", "", &error)) << error;
    const std::vector<std::string> proofs = ProofTexts();
    ASSERT_GE(proofs.size(), 3u);
    std::vector<std::string> alone;
    for (const std::string& proof : proofs) {
        const Verdict v = VerifyRun(proof, kDefaultVerifyTimeLimit, VERIFY_ANY_START);
        EXPECT_EQ(v.state, VERDICT_VERIFIED) << v.reason;
        alone.push_back(Summary(v));
    }
    constexpr int kThreads = 4;
    std::vector<std::vector<std::string>> found(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t, &proofs, &found] {
            // Each thread starts at another proof, so different levels play at the same time.
            for (size_t i = 0; i < proofs.size(); ++i) {
                const size_t k = (i + static_cast<size_t>(t)) % proofs.size();
                found[t].push_back(std::to_string(k) + " " + Summary(VerifyRun(proofs[k], kDefaultVerifyTimeLimit, VERIFY_ANY_START)));
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    for (int t = 0; t < kThreads; ++t) {
        ASSERT_EQ(found[t].size(), proofs.size());
        for (size_t i = 0; i < proofs.size(); ++i) {
            const size_t k = (i + static_cast<size_t>(t)) % proofs.size();
            EXPECT_EQ(found[t][i], std::to_string(k) + " " + alone[k]) << "thread " << t;
        }
    }
}

}  // namespace
