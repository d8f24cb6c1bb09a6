/*
 * Runs the dialog that sets two people's shifts of a period side by side and lets the user open a
 * listed day or print the list. Each change of names or period leads to FillPairScratchDb, which
 * loads the candidate shifts, arranges them into pair lines, passes them through a scratch
 * database and shows them in the grid. The lines read back stay in lines_, which both the day
 * lookup and the printout work from. Nothing is collected until Activate, run at the first show,
 * has created the scratch database.
 */
#include "shifts/shift_pair_view.h"
#include "printing/print_job.h"

#include "core/printing/print_canvas.h"
#include "core/printing/printer_catalog.h"
#include "printing/print_dialog.h"
#include "shifts/maintenance_name_box.h"
#include "shifts/pair_scratch_db.h"
#include "shifts/shift_maintenance_store.h"
#include "shifts/shift_pair_print.h"
#include "shifts/shift_tool_support.h"
#include "ui/employee_name_box.h"
#include "ui/messages.h"
#include "ui/screen_requests.h"
#include "ui/screen_table.h"

#include <QDateEdit>
#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace divez {
namespace {

using namespace Qt::Literals::StringLiterals;

EmployeeNameBox* NameBox(QWidget* parent, const char* name, const QSqlDatabase& db)
{
    auto* box = new EmployeeNameBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setMinimumContentsLength(12);
    LookUpMaintenanceEmployees(box, db, false);
    return box;
}

}  // namespace

// Without a session from the context the dialog works on its own one, so session_ is never null
// here. The session, opener and printer objects are only pointed to, so they must outlive the
// dialog. Signals raised while the widgets are being set up collect nothing, because scratch_ is
// still empty.
ShiftPairView::ShiftPairView(const ScreenContext& c, QWidget* parent)
    : QDialog(parent),
      db_(c.db),
      session_(c.session ? c.session : &ownSession_),
      rights_(c.rights),
      opener_(c.opener),
      printer_(c.printer),
      printers_(c.printers)
{
    setObjectName(u"frmShiftI"_s);
    setWindowTitle(u"シフトの組合せ"_s);
    resize(900, 600);

    auto* root = new QVBoxLayout(this);
    auto* names = new QHBoxLayout;
    name1_ = NameBox(this, "dbcName1", db_);
    name2_ = NameBox(this, "dbcName2", db_);
    auto* label1 = new QLabel(u"従業員氏名(&N)"_s, this);
    label1->setBuddy(name1_);
    names->addWidget(label1);
    names->addWidget(name1_);
    names->addWidget(new QLabel(u"と"_s, this));
    names->addWidget(name2_);
    period_ = new PeriodPickers(this, "DTPicker1", "DTPicker2");
    auto* periodLabel = new QLabel(u"期間(&T)"_s, this);
    periodLabel->setBuddy(period_->FromPicker());
    names->addWidget(periodLabel);
    names->addWidget(period_->FromPicker());
    names->addWidget(new QLabel(u"～"_s, this));
    names->addWidget(period_->ToPicker());
    names->addStretch();
    root->addLayout(names);

    auto* buttons = new QHBoxLayout;
    dayButton_ = new QPushButton(u"シフト状況(&S)"_s, this);
    dayButton_->setObjectName(u"Command2"_s);
    printButton_ = new QPushButton(u"印刷(&P)"_s, this);
    printButton_->setObjectName(u"Command9"_s);
    for (QPushButton* b : {dayButton_, printButton_}) {
        // Push buttons in a QDialog are auto-default, so Enter in a field could press one of them;
        // here Enter is meant to move the focus.
        b->setAutoDefault(false);
        // The first fill that yields lines enables both buttons, and nothing disables them again.
        // ShowPairDay and PrintPairs therefore check for an empty list themselves.
        b->setEnabled(false);
        buttons->addWidget(b);
    }
    buttons->addStretch();
    root->addLayout(buttons);

    model_ = new ShiftRowsModel(ToolPreviewColumns(),
                                this);
    grid_ = MakeShiftGrid(this, "DataGrid2", model_);
    root->addWidget(grid_, 1);

    closeButton_ = AddCloseRow(root, this);

    auto* enter = new EnterMovesFocus(this);
    for (QWidget* w : {static_cast<QWidget*>(name1_), static_cast<QWidget*>(name2_),
                       static_cast<QWidget*>(period_->FromPicker()), static_cast<QWidget*>(period_->ToPicker())})
        enter->Watch(w);
    enter->SetNext(period_->FromPicker(), period_->ToPicker());

    period_->Set(session_->Period.From, session_->Period.To);
    period_->changed = [this] { FillPairScratchDb(); };
    for (EmployeeNameBox* box : {name1_, name2_}) {
        box->Reset();
        // The collection goes by the boxes' texts, which the box completes
        // to the one name that holds them (and, on leaving, to the exact one).
        connect(box, &EmployeeNameBox::nameChanged, this, [this] { FillPairScratchDb(); });
        connect(box, &EmployeeNameBox::left, this, [this] { FillPairScratchDb(); });
    }
    // An empty name list would look like a shop without staff.
    if (!name1_->LookupError().isEmpty())
        CautionWhenShown(this, u"従業員を読み込めませんでした。\n"_s + name1_->LookupError());
    // This writes to the session itself, so with a session from the context the reset duty is also
    // what its other users see.
    if (session_->PerDutyMode)
        session_->Duty = DutyScope{};
    canvasSource_ = [this](QWidget* p, QString* error) { return DialogCanvas(p, error); };

    connect(dayButton_, &QPushButton::clicked, this, [this] { ShowPairDay(); });
    connect(printButton_, &QPushButton::clicked, this, [this] { PrintPairs(); });
    connect(closeButton_, &QPushButton::clicked, this, &QDialog::reject);
}

ShiftPairView::~ShiftPairView() = default;

QString ShiftPairView::ScratchPath() const { return scratch_ ? scratch_->Path() : QString(); }
bool ShiftPairView::ButtonsEnabled() const { return printButton_->isEnabled() && dayButton_->isEnabled(); }

void ShiftPairView::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!shown_) {
        shown_ = true;
        Activate();
    }
}

// May be called before the dialog is shown: a second call returns at once and keeps the existing
// scratch database. If creation fails the dialog stays open, but every fill then returns early and
// the list stays empty.
void ShiftPairView::Activate()
{
    if (scratch_)
        return;
    DbResult r;
    scratch_ = PairScratchDb::Create(&r);
    if (!scratch_)
        Inform(this, u"作業用のファイルを作成できませんでした。\n"_s + r.error);
    else
        FillPairScratchDb();
}

void ShiftPairView::SetNames(const QString& first, const QString& second)
{
    name1_->setEditText(first);
    name2_->setEditText(second);
}

void ShiftPairView::SetPeriod(const QDate& from, const QDate& to)
{
    period_->Set(from, to);
    FillPairScratchDb();
}

// Needs the scratch database and two different, non-empty names; otherwise the previous list stays
// as it is.
void ShiftPairView::FillPairScratchDb()
{
    const QString first = name1_->currentText();
    const QString second = name2_->currentText();
    if (!scratch_ || first.isEmpty() || second.isEmpty() || first == second)
        return;
    BusyCursor busy;
    const Loaded<ShiftRow> rows = LoadPairCandidates(db_, period_->From(), period_->To(), first, second);
    if (!rows) {
        Inform(this, u"シフトを読み込めませんでした。\n"_s + rows.error);
        return;
    }
    const DbResult stored = scratch_->Replace(CollectPairLines(*rows, session_->BaseHour));
    QList<PairLine> lines;
    // A failed store skips the read and hands on its own error, so one message covers both steps.
    // lines_ and the grid change only after both succeed, which keeps them in step with each
    // other.
    const DbResult read = stored ? scratch_->Read(&lines) : stored;
    if (!read) {
        Inform(this, u"作業用のファイルに書き込めませんでした。\n"_s + read.error);
        return;
    }
    lines_ = lines;
    QList<ShiftRow> shown;
    // lines_ keeps the date of every line; only the grid's copy is blanked. Both hold the same
    // rows in the same order, so a grid row number is also an index into lines_.
    for (const PairLine& line : lines_) {
        ShiftRow row = line.row;
        if (!line.opensDay)
            row.date = QDate();  // the grid shows the day on a group's first line only
        shown.append(row);
    }
    model_->SetRows(shown);
    ApplyShiftGridLayout(grid_, model_);
    if (!lines_.isEmpty()) {
        grid_->setCurrentIndex(model_->index(0, model_->ColumnOf(ShiftField::Name)));
        dayButton_->setEnabled(true);
        printButton_->setEnabled(true);
    }
}

void ShiftPairView::SelectLine(int row)
{
    if (row >= 0 && row < model_->rowCount())
        grid_->setCurrentIndex(model_->index(row, model_->ColumnOf(ShiftField::Name)));
}

// With a day group in rows 4 to 6, row 4 gives its own date and row 5 moves up to row 4 and takes
// that one. Row 6 moves to row 5, which opens no day, so the message appears; pressing again from
// there reaches row 4.
void ShiftPairView::ShowPairDay()
{
    if (lines_.isEmpty())
        return;
    int row = grid_->currentIndex().isValid() ? grid_->currentIndex().row() : -1;
    // The list shows a day on its group's first line only; a line without
    // one takes the day of the line above it, and the list moves there. The
    // third line of a group has no day above it either.
    if (row >= 0 && row < lines_.size() && !lines_.at(row).opensDay)
        SelectLine(--row);
    const QDate day = row >= 0 && row < lines_.size() && lines_.at(row).opensDay ? lines_.at(row).row.date : QDate();
    // The list can be older than the pickers, since a fill that returns early leaves it standing,
    // so the day is checked against the period now chosen.
    if (!day.isValid() || day < period_->From() || day > period_->To()) {
        Inform(this, u"表示する日付が特定できませんでした。"_s);
        return;
    }
    // The day editor gets this screen's rights, never more.
    if (opener_)
        opener_->Open(u"frmCalenSplashX"_s, DayEditorRequest{day, !rights_.CanEdit()}, this);
    // Collecting again puts the selection back on the first line when there are lines.
    FillPairScratchDb();
}

// A null result with an error text is a failure; a null result without one means the user did not
// confirm. The answer is taken from the session's PrintConfirmed, not from what exec() returns.
std::unique_ptr<PrintCanvas> ShiftPairView::DialogCanvas(QWidget* parent, QString* error)
{
    if (!printer_ || !printers_) {
        *error = u"プリンターが設定されていません。"_s;
        return nullptr;
    }
    PrintDialog dialog(*session_, *printer_, *printers_, parent);
    dialog.exec();
    if (!session_->PrintConfirmed)
        return nullptr;
    return OpenPrintCanvas(*printer_, *printers_, windowTitle(), error);
}

void ShiftPairView::PrintPairs()
{
    if (lines_.isEmpty()) {
        Inform(this, u"この期間に該当するシフトはありません。"_s);
        return;
    }
    QString error;
    std::unique_ptr<PrintCanvas> canvas = canvasSource_(this, &error);
    if (!canvas) {
        // An empty error means printing was not confirmed, which needs no message.
        if (!error.isEmpty())
            Inform(this, u"印刷できませんでした。\n"_s + error);
        return;
    }
    BusyCursor busy;
    PairPrintHeading heading;
    heading.baseHour = session_->BaseHour;
    heading.fontName = session_->PrintFontName;
    heading.from = period_->From();
    heading.to = period_->To();
    heading.printedAt = QDateTime::currentDateTime();
    PrintShiftPairs(*canvas, lines_, heading);
    // PrintShiftPairs leaves the document open, so it is ended here, and the success message waits
    // for that result.
    if (!canvas->EndDoc())
        Inform(this, u"印刷できませんでした。\n"_s + canvas->ErrorString());
    else
        TellPrintDone(this, canvas->PagesPrinted(), printer_ ? printer_->PdfTarget() : QString());
}

}  // namespace divez
