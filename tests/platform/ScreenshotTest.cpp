// SPDX-License-Identifier: GPL-3.0-or-later
// Screenshots: the next number is one past the highest in the folder, the frame drawn is
// written as a PNG of the drawable's size the right way up, a request is taken once, earlier
// files are never replaced, and a folder that cannot be made is reported.
#include "platform/Screenshot.h"

#include "base/Console.h"
#include "platform/Renderer.h"
#include "render/GlTestWindow.h"

#include "tests/PngFile.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Exercises the numbering, request and writing steps against real files in a throwaway directory.
// The numbering test calls the scan directly, the frame test goes through the renderer's Present
// with a drawing callback, and the last two hand pixel bytes straight to the writer. Results are
// checked by decoding the PNG and by searching the shared console log, which the tests that search
// it clear first.
struct Folder {
    std::string path;
    Folder() {
        // mkdtemp replaces the X's in place, so the name has to be a writable array.
        char name[] = "/tmp/halvek2_shots_XXXXXX";
        // The slash at the end lets a test append a file name directly to the path.
        path = mkdtemp(name) != nullptr ? std::string(name) + "/" : "";
    }
    ~Folder() {
        std::error_code ignored;
        // The error_code overload reports failure through its argument, so a failed removal does
        // not throw out of the destructor.
        fs::remove_all(path, ignored);
    }
    void Touch(const std::string& name, const std::string& bytes = "x") const {
        std::ofstream(path + name, std::ios::binary) << bytes;
    }
};

TEST(ScreenshotNumber, IsOnePastTheHighestOfOurNames) {
    Folder folder;
    EXPECT_EQ(NextScreenshotNumber((folder.path + "missing/").c_str()), 1);
    EXPECT_EQ(NextScreenshotNumber(folder.path.c_str()), 1);
    // Only 1, 7 and 3 count, which gives 8. The others fail on extension, missing digits, a letter
    // among the digits, prefix, or text after ".png".
    for (const char* name : {"halvek2-0001.png", "halvek2-0007.png", "halvek2-0003.png",
                             "halvek2-0042.jpg", "halvek2-.png", "halvek2-00x9.png",
                             "other-0099.png", "halvek2-0050.png.tmp"}) {
        folder.Touch(name);
    }
    EXPECT_EQ(NextScreenshotNumber(folder.path.c_str()), 8);
    // A number longer than four digits still counts in full, so the next is 12346.
    folder.Touch("halvek2-12345.png");
    EXPECT_EQ(NextScreenshotNumber(folder.path.c_str()), 12346);
}

// The frame: green over the top half, blue under it.
void DrawHalves() {
    // glClear is limited by the scissor box, so the test is switched off for the blue to reach the
    // whole frame.
    glDisable(GL_SCISSOR_TEST);
    glClearColor(0, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glEnable(GL_SCISSOR_TEST);
    // GL counts y from the bottom, so a box starting at half the height covers the top half. The
    // part of the box beyond the frame has no effect.
    glScissor(0, renderer.layout.drawableHeight / 2, renderer.layout.drawableWidth,
              renderer.layout.drawableHeight);
    glClearColor(0, 1, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
}

// Matches a whole log line exactly, not a part of one.
bool LogHas(const std::string& text) {
    for (const auto& line : console.log) {
        if (text == line) {
            return true;
        }
    }
    return false;
}

TEST(Screenshot, WritesEachRequestedFrameAsTheNextNumberedPicture) {
    REQUIRE_WINDOW(320, 240);
    Folder folder;
    const std::string shots = folder.path + "shots/";
    fs::create_directories(shots);
    // Seeds the folder with number 4, so the two requests must produce 5 and 6.
    std::ofstream(shots + "halvek2-0004.png") << "kept";
    // The renderer is shared between tests, so its callback is put back after the last Present.
    const RenderCallback previous = renderer.renderCallback;
    renderer.renderCallback = DrawHalves;
    console.Clear();

    screenshot.SetFolder(shots.c_str());
    screenshot.Request();
    renderer.Present();
    renderer.Present();  // no request: nothing more
    screenshot.Request();
    renderer.Present();
    renderer.renderCallback = previous;

    EXPECT_EQ(screenshot.requested, 0);
    std::string kept;
    std::getline(std::ifstream(shots + "halvek2-0004.png"), kept);
    EXPECT_EQ(kept, "kept");
    // Number 7 would exist if the Present without a request had written a picture too.
    EXPECT_FALSE(fs::exists(shots + "halvek2-0007.png"));
    for (const char* name : {"halvek2-0005.png", "halvek2-0006.png"}) {
        Picture picture;
        ASSERT_TRUE(ReadPng(shots + name, &picture)) << name;
        EXPECT_EQ(picture.width, renderer.layout.drawableWidth) << name;
        EXPECT_EQ(picture.height, renderer.layout.drawableHeight) << name;
        const uint8_t* top = picture.At(picture.width / 2, 10);
        // Both samples lie 10 rows in from an edge, well away from the line where the colours
        // meet.
        const uint8_t* bottom = picture.At(picture.width / 2, picture.height - 10);
        EXPECT_EQ(top[0], 0);
        EXPECT_EQ(top[1], 255) << "the top of the frame at the top of the picture";
        EXPECT_EQ(bottom[2], 255);
        EXPECT_EQ(bottom[1], 0);
        EXPECT_TRUE(LogHas("Screenshot written to " + shots + name)) << name;
    }
}

TEST(Screenshot, AFolderThatCannotBeMadeIsReportedAndNothingIsWritten) {
    Folder folder;
    // A regular file stands where a parent directory is needed, so the folder cannot be created.
    folder.Touch("file");
    const std::string shots = folder.path + "file/shots/";
    const uint8_t pixels[2 * 2 * 3] = {};
    char path[kScreenshotPathBytes];
    console.Clear();
    EXPECT_EQ(WriteScreenshot(shots.c_str(), 2, 2, pixels, path), 0);
    // The buffer starts uninitialised, so the empty string has to come from the failed call.
    EXPECT_STREQ(path, "");
    EXPECT_TRUE(LogHas("Could not make the screenshot folder " + shots));
}

TEST(Screenshot, MakesItsFolderWithParents) {
    Folder folder;
    const std::string shots = folder.path + "a/b/screenshots/";
    // Rows are packed without padding: 3 pixels of 3 bytes make 9 bytes a row, 18 in all. Only the
    // first pixel is red.
    const uint8_t pixels[3 * 2 * 3] = {255, 0, 0};
    char path[kScreenshotPathBytes];
    ASSERT_EQ(WriteScreenshot(shots.c_str(), 3, 2, pixels, path), 1);
    EXPECT_EQ(std::string(path), shots + "halvek2-0001.png");
    Picture picture;
    ASSERT_TRUE(ReadPng(path, &picture));
    EXPECT_EQ(picture.width, 3);
    EXPECT_EQ(picture.height, 2);
    // The first row given is the bottom of the picture.
    EXPECT_EQ(picture.At(0, 1)[0], 255);
    EXPECT_EQ(picture.At(0, 0)[0], 0);
}

}  // namespace
