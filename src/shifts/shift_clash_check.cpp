/*
 * Runs the clash check for a period and lists each clash as two lines, the earlier shift with its
 * date and the later one with an empty date cell. The first showing, the button and the return
 * from the day editor all go through FindShiftClashes, which rebuilds the list from the database.
 * OpenClashDay reads the day and the employee's name back from the cell texts, so the list itself
 * is the only store of the results, and its line layout and date format must stay in step with
 * that parsing.
 */
#include "shifts/shift_clash_check.h"

#include "shifts/shift_maintenance_store.h"
#include "shifts/shift_tool_support.h"
#include "ui/messages.h"
#include "ui/screen_requests.h"
#include "ui/screen_table.h"

#include <algorithm>

#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace divez {
namespace {

using namespace Qt::Literals::StringLiterals;

// Appends one line at the end; cells not given stay without an item, which is why readers of the
// list test for a null item.
void AddLine(QTableWidget* list, const QStringList& cells)
{
    const int row = list->rowCount();
    list->insertRow(row);
    for (int c = 0; c < cells.size(); ++c)
        list->setItem(row, c, new QTableWidgetItem(cells.at(c)));
}

}  // namespace

QStringList ClashListHeadings()
{
    return {u"　日　付　　　　      "_s, u"　氏　名　　　　　　"_s, u"　出勤時刻　　"_s, u"　退勤時刻　　"_s};
}

QString NoClashText()
{
    return QString(23, QChar(0x3000)) + u"この期間で重複するシフトは　　　ありませんでした"_s;
}

ShiftClashCheck::ShiftClashCheck(const ScreenContext& c, QWidget* parent)
    : QDialog(parent), db_(c.db), rights_(c.rights), opener_(c.opener)
{
    setObjectName(u"DialogShiftV"_s);
    setWindowTitle(u"重複するシフトの確認"_s);
    resize(760, 560);

    auto* root = new QVBoxLayout(this);
    auto* controls = new QHBoxLayout;
    period_ = new PeriodPickers(this, "DTPicker2", "DTPicker3");
    auto* periodLabel = new QLabel(u"期間(&T)"_s, this);
    periodLabel->setBuddy(period_->FromPicker());
    controls->addWidget(periodLabel);
    controls->addWidget(period_->FromPicker());
    controls->addWidget(new QLabel(u"～"_s, this));
    controls->addWidget(period_->ToPicker());
    findButton_ = new QPushButton(u"重複するシフトの確認(&U)"_s, this);
    findButton_->setObjectName(u"Command2"_s);
    // Enter in the to-date moves here; a further Enter runs the check.
    findButton_->setAutoDefault(true);
    controls->addWidget(findButton_);
    controls->addStretch();
    root->addLayout(controls);

    list_ = new QTableWidget(0, 4, this);
    list_->setObjectName(u"MSFlexGrid1"_s);
    list_->setHorizontalHeaderLabels(ClashListHeadings());
    list_->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    list_->verticalHeader()->setVisible(false);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    root->addWidget(list_, 1);

    noClash_ = new QLabel(NoClashText(), this);
    noClash_->setObjectName(u"Label4"_s);
    noClash_->hide();
    root->addWidget(noClash_);

    progressPanel_ = new QWidget(this);
    progressPanel_->setObjectName(u"Picture3"_s);
    auto* panel = new QHBoxLayout(progressPanel_);
    progress_ = new QProgressBar(progressPanel_);
    progress_->setObjectName(u"ProgressBar1"_s);
    panel->addWidget(progress_);
    progressPanel_->hide();
    root->addWidget(progressPanel_);

    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    closeButton_ = new QPushButton(u"close"_s, this);
    closeButton_->setObjectName(u"Command1"_s);
    closeButton_->setAutoDefault(false);
    bottom->addWidget(closeButton_);
    root->addLayout(bottom);

    auto* enter = new EnterMovesFocus(this);
    enter->Watch(period_->FromPicker());
    enter->Watch(period_->ToPicker());
    enter->SetNext(period_->FromPicker(), period_->ToPicker());
    enter->SetNext(period_->ToPicker(), findButton_);

    // The check starts on today whatever the main window's period is.
    period_->Set(QDate::currentDate(), QDate::currentDate());
    // The notice speaks of the period last checked, so it goes as soon as another period is
    // picked.
    period_->changed = [this] { noClash_->hide(); };

    connect(findButton_, &QPushButton::clicked, this, [this] { FindShiftClashes(); });
    connect(list_, &QTableWidget::cellClicked, this, [this](int row, int) { OpenClashDay(row); });
    connect(closeButton_, &QPushButton::clicked, this, &QDialog::reject);
}

// Sets the dates without searching. Lines already listed stay until the next run of the check.
void ShiftClashCheck::SetPeriod(const QDate& from, const QDate& to)
{
    period_->Set(from, to);
    noClash_->hide();
}

void ShiftClashCheck::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A dialog gets a show event each time it is shown again, so the flag limits the automatic
    // check to the first one.
    if (!shown_) {
        shown_ = true;
        FindShiftClashes();
    }
}

QStringList ShiftClashCheck::Lines() const
{
    QStringList lines;
    for (int r = 0; r < list_->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < 4; ++c)
            cells << (list_->item(r, c) ? list_->item(r, c)->text() : QString());
        lines << cells.join(u'\t');
    }
    return lines;
}

// isHidden looks at the label's own state, so the answer does not depend on whether the dialog
// itself is on screen, as isVisible would.
bool ShiftClashCheck::NoClashShown() const { return !noClash_->isHidden(); }

void ShiftClashCheck::FindShiftClashes()
{
    BusyCursor busy;
    progressPanel_->show();
    const QDate from = period_->From();
    const QDate to = period_->To();
    // The bar counts days from the start of the period: May 1 to May 31 gives a range of 0 to 30.
    // The cap keeps a huge span within int before the cast.
    progress_->setRange(0, static_cast<int>(std::min<qint64>(from.daysTo(to), 1 << 30)));
    progress_->setValue(0);
    // Emptied before loading, so after a failed read the list shows nothing rather than the
    // clashes of an earlier run.
    list_->setRowCount(0);
    const Loaded<ClashShift> rows = LoadClashCandidates(db_, from, to);
    if (!rows) {
        progressPanel_->hide();
        Inform(this, u"シフトを読み込めませんでした。\n"_s + rows.error);
        return;
    }
    // The qualifier is needed: inside the class the plain name finds the member function, which
    // takes no rows.
    const QList<ShiftClash> clashes = divez::FindShiftClashes(*rows);
    for (const ShiftClash& clash : clashes) {
        // Progress moves to the day of each clash, so days without one are skipped over.
        progress_->setValue(static_cast<int>(from.daysTo(clash.earlier.date)));
        AddLine(list_, {ClashDateText(clash.earlier.date), clash.earlier.name, clash.earlier.start,
                        clash.earlier.end});
        // The empty date cell marks this as the second line of a clash; OpenClashDay relies on it
        // to find the line above.
        AddLine(list_, {QString(), clash.later.name, clash.later.start, clash.later.end});
    }
    if (clashes.isEmpty())
        noClash_->show();
    progressPanel_->hide();
    period_->FromPicker()->setFocus();
}

void ShiftClashCheck::OpenClashDay(int row)
{
    if (row < 0 || row >= list_->rowCount())
        return;
    auto cell = [this](int r, int c) { return list_->item(r, c) ? list_->item(r, c)->text() : QString(); };
    // A click on the later shift steps up to the line that carries the date. With clashes on rows
    // 0-1 and 2-3, a click on row 3 is handled as row 2.
    if (cell(row, 0).isEmpty() && row > 0)
        --row;
    // Only the first ten characters are parsed, the length of yyyy/MM/dd; whatever follows the
    // date in the cell is ignored. A text that is no date ends the command quietly.
    const QDate day = QDate::fromString(cell(row, 0).left(10), u"yyyy/MM/dd"_s);
    if (!day.isValid())
        return;
    // The row may have moved up by now, so the name comes from the clash's first line. Without
    // edit rights the day is requested read-only.
    const DayEditorRequest request(day, !rights_.CanEdit(), cell(row, 1));
    if (opener_)
        opener_->Open(u"frmCalenSplashX"_s, request, this);
    // The day may have been changed in the editor, so the list is built anew; row numbers from
    // before this call no longer apply.
    FindShiftClashes();
}

}  // namespace divez
