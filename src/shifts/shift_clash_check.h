#pragma once

// The too-close shifts check (form DialogShiftV, "重複するシフトの確認"):
// for every day of a period and every employee not retired, the shifts that
// follow each other by less than ten hours, two lines per clash. A click on
// a clash opens the one-day editor on its day with the employee's bars
// marked, with the opener's rights; the check runs again when it closes.
// Reads only. UI thread only.

#include "core/shifts/shift_clash.h"
#include "workplace/session_state.h"

#include <QDialog>
#include <QSqlDatabase>

class QLabel;
class QProgressBar;
class QPushButton;
class QTableWidget;

namespace divez {

class PeriodPickers;
class ScreenOpener;
struct ScreenContext;

// The heading texts of the clash list's four columns.
QStringList ClashListHeadings();
// "この期間で重複するシフトは　　　ありませんでした" behind its blanks.
QString NoClashText();

class ShiftClashCheck : public QDialog {
    Q_OBJECT
public:
    explicit ShiftClashCheck(const ScreenContext& context, QWidget* parent = nullptr);

    // ---- Commands ----
    void FindShiftClashes();          // Command2, and each activation
    void OpenClashDay(int row);       // a click on the list
    void SetPeriod(const QDate& from, const QDate& to);

    // The list's lines below the heading, cells joined by tabs.
    QStringList Lines() const;
    bool NoClashShown() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QSqlDatabase db_;
    EditRights rights_;
    ScreenOpener* opener_;
    bool shown_ = false;

    PeriodPickers* period_ = nullptr;
    QPushButton* findButton_ = nullptr;   // Command2
    QTableWidget* list_ = nullptr;        // MSFlexGrid1
    QLabel* noClash_ = nullptr;           // Label4
    QWidget* progressPanel_ = nullptr;    // Picture3
    QProgressBar* progress_ = nullptr;    // ProgressBar1
    QPushButton* closeButton_ = nullptr;  // Command1
};

}  // namespace divez
