#pragma once

#include <QDialog>

namespace divez {

// Stands in for a screen that this build does not have yet, so every
// command of the main window leads somewhere and says so plainly.
class PlaceholderScreen : public QDialog {
    Q_OBJECT
public:
    PlaceholderScreen(const QString& formName, const QString& caption, QWidget* parent = nullptr);
};

}  // namespace divez
