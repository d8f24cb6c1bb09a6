#pragma once

#include <QString>

#include <functional>
#include <vector>

namespace divez {

class IdleWarmUp;

// A screen's first opening builds and draws controls of kinds nothing
// before it built: the first table, date box, calendar, combo box, style
// sheet, menu bar; each kind's first one pays for its class, its style
// paths and the style's pixmaps, which later ones find ready. These pieces
// build one kind each as a hidden widget that is never shown, draw it into
// an image and destroy it again, so nothing of it reaches the screen.
struct ControlWarmUp {
    QString name;  // for the timing log
    std::function<void()> run;
};
std::vector<ControlWarmUp> ControlWarmUps();

// Adds each of ControlWarmUps() as a piece of its own.
void AddControlWarmUps(IdleWarmUp& warmUp);

// The characters the names in a workplace are most often written with
// (the grids draw a name in nearly every row), in parts of a few dozen.
const std::vector<QString>& NameTexts();

}  // namespace divez
