// The screen saver: stars on a circle round the axis of view flying towards
// the viewer in graphics mode 13h, until a key or the mouse stops them.
#pragma once
#include <array>
#include <cstdint>
#include <random>
#include <span>

namespace qm {

struct EditorState;

inline constexpr int kStarCount = 400;

struct StarField {
    std::array<int, kStarCount + 1> x{}, y{}, z{};  // entries 1..400
};

// The stars' places on the circle and random depths 0..-319.
StarField StartStars(std::mt19937& random);
// One frame drawn into the 320 x 200 pixels: each star's old place cleared,
// the star moved 3 nearer (starting again far away once it passed), and its
// new place drawn brighter the nearer it is.
void StepStars(StarField& stars, std::span<uint8_t> pixels);

// Runs the saver when the main loop waited screenSaverMinutes since the last
// key; afterwards the key that stopped it is dropped and the screen rebuilt.
void ScreenSaverIfDue(EditorState& ed);

}  // namespace qm
