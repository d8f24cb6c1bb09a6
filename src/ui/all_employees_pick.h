#pragma once

#include <QObject>
#include <QString>

class QComboBox;

namespace divez {

// The employee combos that stand for everybody with "すべての従業員": a click
// into the box empties that text so a name can be typed at once, and leaving
// the box empty puts it back. Each change goes through the combo's own text
// signal, so the screen's filter runs as for typing. Owned by the combo.
class AllEmployeesPick : public QObject {
public:
    static const QString& AllText();  // "すべての従業員"
    static void Install(QComboBox* box);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit AllEmployeesPick(QComboBox* box);
    QComboBox* box_;
};

}  // namespace divez
