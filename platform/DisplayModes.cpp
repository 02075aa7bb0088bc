// SPDX-License-Identifier: GPL-3.0-or-later
// The window sizes from the display's modes and a fixed list; the pointer's visibility.
#include "platform/DisplayModes.h"

#include <SDL.h>

#include <algorithm>

namespace {

// Offered whatever the display lists: the common wide sizes and the 4:3 ones.
constexpr WindowSize kCommonSizes[] = {
    {640, 480},   {800, 600},   {1024, 768},  {1152, 864}, {1280, 720},
    {1280, 800},  {1280, 960},  {1600, 900},  {1600, 1200}, {1920, 1080},
};

bool Contains(const WindowSize* sizes, int count, WindowSize s) {
    for (int i = 0; i < count; ++i) {
        if (sizes[i].width == s.width && sizes[i].height == s.height) {
            return true;
        }
    }
    return false;
}

}  // namespace

// Fills out with the common sizes first, then the display's modes, so when capacity runs out it is
// the modes that are dropped. The sort comes last and covers only the entries written.
int ListWindowSizes(WindowSize* out, int capacity) {
    int count = 0;
    SDL_Rect usable = {0, 0, 0, 0};
    // Without a started video system or usable bounds, every common size is taken as fitting and
    // no modes are asked for.
    const bool known = SDL_WasInit(SDL_INIT_VIDEO) != 0 &&
                       SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0;
    const auto add = [&](WindowSize s) {
        const bool fits = !known || (s.width <= usable.w && s.height <= usable.h);
        // Contains also drops modes that differ only in refresh rate or pixel format. With usable
        // bounds of 1920 x 1040, 1920 x 1080 is left out for its height.
        if (count < capacity && s.width >= 320 && s.height >= 240 && fits &&
            !Contains(out, count, s)) {
            out[count++] = s;
        }
    };
    for (const WindowSize& s : kCommonSizes) {
        add(s);
    }
    const int modes = known ? SDL_GetNumDisplayModes(0) : 0;
    for (int i = 0; i < modes; ++i) {
        SDL_DisplayMode mode = {};
        if (SDL_GetDisplayMode(0, i, &mode) == 0) {
            add({mode.w, mode.h});
        }
    }
    std::sort(out, out + count, [](const WindowSize& a, const WindowSize& b) {
        // Areas are compared in 64 bits, so large sizes cannot overflow: 1280 x 720 (921600) comes
        // before 1152 x 864 (995328). Equal areas put the narrower first, giving a fixed order.
        const int64_t areaA = static_cast<int64_t>(a.width) * a.height;
        const int64_t areaB = static_cast<int64_t>(b.width) * b.height;
        return areaA != areaB ? areaA < areaB : a.width < b.width;
    });
    return count;
}

void ShowPointer(bool shown) {
    if (SDL_WasInit(SDL_INIT_VIDEO) != 0) {
        SDL_ShowCursor(shown ? SDL_ENABLE : SDL_DISABLE);
    }
}
