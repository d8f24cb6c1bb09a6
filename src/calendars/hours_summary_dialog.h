#pragma once

#include "calendars/weekday_table_store.h"
#include "ui/screen_requests.h"
#include "ui/screen_table.h"

#include <QDialog>

class QDateEdit;
class QLabel;
class QTableWidget;

namespace divez {

class ClickLabel;

// The hours summary (form DialogSyuukei): the planned days and hours of every
// employee (retired ones included) over the period its opener gives, largest
// worked hours first, in the duty the session works on. Rebuilt each time it
// becomes active; the sums are staged in 給料支払予定 as the payment screens
// expect, written only when the table does not already hold them, so that
// looking at the same totals again leaves the file as it was.
class HoursSummaryDialog : public QDialog {
    Q_OBJECT

public:
    HoursSummaryDialog(const ScreenContext& context, const HoursSummaryRequest& request, QWidget* parent = nullptr);

    void Summarize();
    void ChooseDuty();

    QString Heading() const;
    QStringList Lines() const;

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void SummarizeChangedPeriod();
    ScreenContext context_;
    SessionState fallbackSession_;
    SessionState* session_ = nullptr;
    QDateEdit* from_ = nullptr;   // DTPicker1
    QDateEdit* to_ = nullptr;     // DTPicker2
    QLabel* heading_ = nullptr;   // Label1
    ClickLabel* duty_ = nullptr;  // lblTantou
    QTableWidget* list_ = nullptr;  // MSFlexGrid2
    bool shown_ = false;
    std::pair<QDate, QDate> summarized_;  // the period the list shows
};

}  // namespace divez
