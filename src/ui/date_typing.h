#pragma once

class QCoreApplication;
class QDateTimeEdit;

namespace divez {

// Date boxes take the digits as a Japanese user types them: "20261201"
// typed from the start of the box (after Home, a click, or with the whole
// text selected) gives 2026/12/01, and digits typed into a part (a click in
// the day, then "15") replace that part. Without this, digits typed with the
// cursor between characters or over a selection of the whole text are
// refused. The box's own range and rules stay as the screen set them.
// The behaviour lives in a child of `edit`.
void AcceptTypedDates(QDateTimeEdit* edit);

// The same for every date box (QDateEdit) of the program, each as it is
// first polished: the programs' mains install it once, so the screens keep
// making their boxes as they do.
void AcceptTypedDatesEverywhere(QCoreApplication* app);

}  // namespace divez
