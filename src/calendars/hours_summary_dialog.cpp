/*
 * Lists days and hours per employee for a period held in two date pickers, read from the database
 * through StageEmployeeTotals and limited to the session's current duty. The constructor only
 * builds the controls; the first show event runs the first summation. After that, a finished edit
 * in a picker or a return to the window sums again if the dates differ from summarized_, while
 * choosing a duty always does. Summarize refills the list, the heading and the duty caption
 * together, so the three describe the same run.
 */
#include "calendars/hours_summary_dialog.h"

#include "calendars/weekday_table_cells.h"
#include "ui/click_label.h"
#include "ui/messages.h"
#include "ui/screen_requests.h"

#include <QDateEdit>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace divez {

// session_ points at the caller's session or, when the context brings none, at the dialog's own
// fallbackSession_, so the other methods use it without a null check.
HoursSummaryDialog::HoursSummaryDialog(const ScreenContext& context, const HoursSummaryRequest& request,
                                       QWidget* parent)
    : QDialog(parent), context_(context), session_(context.session ? context.session : &fallbackSession_)
{
    setObjectName(QStringLiteral("DialogSyuukei"));
    // The dialog has no caption of its own; an empty title would be
    // replaced by the program's name in the title bar, a single blank
    // leaves the bar empty.
    setWindowTitle(QStringLiteral(" "));
    auto* frame = new QVBoxLayout(this);
    auto* dates = new QHBoxLayout;
    // Each end of the period falls back to today on its own when the request leaves it invalid.
    from_ = new QDateEdit(request.from.isValid() ? request.from : QDate::currentDate(), this);
    from_->setObjectName(QStringLiteral("DTPicker1"));
    to_ = new QDateEdit(request.to.isValid() ? request.to : QDate::currentDate(), this);
    to_->setObjectName(QStringLiteral("DTPicker2"));
    for (QDateEdit* d : {from_, to_}) {
        d->setDisplayFormat(QStringLiteral("yyyy/MM/dd"));
        d->setCalendarPopup(true);
        // A period typed into the pickers is summed once it is entered.
        connect(d, &QDateEdit::editingFinished, this, &HoursSummaryDialog::SummarizeChangedPeriod);
        dates->addWidget(d);
    }
    dates->addStretch();
    heading_ = new QLabel(this);
    heading_->setObjectName(QStringLiteral("Label1"));
    duty_ = new ClickLabel(this);
    duty_->setObjectName(QStringLiteral("lblTantou"));
    connect(duty_, &ClickLabel::clicked, this, &HoursSummaryDialog::ChooseDuty);
    list_ = new QTableWidget(this);
    list_->setObjectName(QStringLiteral("MSFlexGrid2"));
    list_->verticalHeader()->hide();
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    auto* close = new QPushButton(QStringLiteral("Close"), this);
    close->setObjectName(QStringLiteral("Command8"));
    // Enter in a period picker sums the period; it must not close the dialog.
    close->setAutoDefault(false);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    frame->addLayout(dates);
    frame->addWidget(heading_);
    frame->addWidget(duty_);
    frame->addWidget(list_, 1);
    frame->addWidget(close, 0, Qt::AlignRight);
    resize(560, 420);
}

void HoursSummaryDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Show events come again, for instance when a minimised window is restored; only the first one
    // sums. Until then shown_ also holds back SummarizeChangedPeriod.
    if (shown_)
        return;
    shown_ = true;
    Summarize();
}

void HoursSummaryDialog::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    // ActivationChange arrives on losing the activation as well as on gaining it; only the gain is
    // acted on.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        SummarizeChangedPeriod();
}

void HoursSummaryDialog::SummarizeChangedPeriod()
{
    // Only a new period is summed again, so that a failure's message box,
    // which takes the activation away and gives it back, is not shown anew.
    if (shown_ && std::pair(from_->date(), to_->date()) != summarized_)
        Summarize();
}

void HoursSummaryDialog::Summarize()
{
    const QDate from = from_->date();
    const QDate to = to_->date();
    // Noted before the totals are read and before Caution can open its box: when the activation
    // comes back from that box, the period must already count as summed, even though the reading
    // failed.
    summarized_ = {from, to};
    const auto totals = StageEmployeeTotals(context_.db, from, to, session_->Duty.DutyId, /*activeOnly=*/false);
    // clear() drops the header labels too but keeps the row and column counts, so the headings are
    // set anew on each run, after the column count, because labels reach only columns that exist.
    list_->clear();
    const QStringList headings{QStringLiteral("氏名"),     QStringLiteral("勤務日数"), QStringLiteral("勤務時間"),
                               QStringLiteral("残業時間"), QStringLiteral("早朝時間"), QStringLiteral("深夜時間")};
    list_->setColumnCount(static_cast<int>(headings.size()));
    list_->setHorizontalHeaderLabels(headings);
    list_->setColumnWidth(0, 100);
    for (int c = 1; c < headings.size(); ++c)
        list_->setColumnWidth(c, 67);
    // Removes the rows of the previous run, so that a failed reading leaves an empty list under
    // the new heading instead of blank rows.
    list_->setRowCount(0);
    if (!totals) {
        Caution(this, QStringLiteral("勤務時間を集計できませんでした。\n") + totals.error);
    } else {
        list_->setRowCount(static_cast<int>(totals->size()));
        for (int r = 0; r < totals->size(); ++r) {
            const EmployeeHourTotals& t = totals->at(r);
            const QStringList cells{t.name,
                                    PlainNumber(t.sums.days),
                                    PlainNumber(t.sums.worked),
                                    PlainNumber(t.sums.overtime),
                                    PlainNumber(t.sums.early),
                                    PlainNumber(t.sums.night)};
            for (int c = 0; c < cells.size(); ++c)
                list_->setItem(r, c, new QTableWidgetItem(cells.at(c)));
        }
    }
    heading_->setText(HoursSummaryHeading(from, to));
    // The caption is read from the session on each run, since ChooseDuty may have been used in
    // between.
    if (!session_->PerDutyMode) {
        duty_->hide();
    } else {
        duty_->setText(DutyCaptionText(session_->Duty));
        duty_->show();
    }
}

void HoursSummaryDialog::ChooseDuty()
{
    if (!session_->PerDutyMode || !context_.opener || !context_.duties || context_.duties->size() <= 1)
        return;
    context_.opener->Open(QStringLiteral("frmSplashA"), DutyChoiceRequest{session_->Duty.DutyId}, this);
    // Called directly, not through SummarizeChangedPeriod, which would skip the run because the
    // dates are unchanged.
    Summarize();
}

QString HoursSummaryDialog::Heading() const { return heading_->text(); }

// Gives each row as its cell texts joined by "|", with an empty text where a cell has no item;
// after a failed reading the result is empty.
QStringList HoursSummaryDialog::Lines() const
{
    QStringList lines;
    for (int r = 0; r < list_->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < list_->columnCount(); ++c)
            cells << (list_->item(r, c) ? list_->item(r, c)->text() : QString());
        lines << cells.join(QLatin1Char('|'));
    }
    return lines;
}

}  // namespace divez
