/*
 * Lets the user choose a period, an employee and up to three kinds of data, previews them in paged
 * grids and writes each chosen kind to a tab text file of its own. The controls are the shared
 * state: the grid reads and the file queries are both built from their current values, so a file
 * is never made from grid rows. Saving and uploading both end in WriteKinds, which records its
 * results in writtenPaths_, writtenNames_ and summary_ for mail, upload and clean-up. Period, duty
 * and company come from session_, and the period goes back there when the dialog ends.
 */
#include "transfer/combined_export_dialog.h"

#include "data/paths.h"
#include "core/transfer/export_stream.h"
#include "core/transfer/table_file.h"
#include "transfer/export_widgets.h"
#include "transfer/transfer_log.h"
#include "ui/click_label.h"
#include "ui/messages.h"
#include "ui/screen_requests.h"
#include "workplace/workplace_messages.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace divez {
namespace {

// Takes pixels relative to the parent widget, so callers convert their twips with Px first.
void Place(QWidget* w, int x, int y, int width, int height) { w->setGeometry(x, y, width, height); }

QLabel* Heading(QWidget* parent, const QString& name, const QString& text)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setAutoFillBackground(true);
    label->setStyleSheet(u"background-color: #3c5a8c; color: white; padding-left: 4px;"_s);
    return label;
}

// Handed to ExportGrid beside the columns of the Ledger layout, so the entries have to stay in
// that layout's column order.
const QList<int>& LedgerWidths()
{
    // 氏名, フリガナ 1420; pay columns 820; addresses and mail 3600.
    static const QList<int> w = {-1, 1420, 1420, 820, 820, 820, 820, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
                                 3600, 3600, -1, -1, 3600};
    return w;
}
const QList<int>& ShiftWidths()
{
    static const QList<int> w = {0, 1420, 520, 0, 1500, 820, 820, 820, 820, 0, 0, 0, 0, 0};
    return w;
}
// The last entry belongs to the 担当ID column that AttendanceGridColumns appends; the ones before it
// follow the Attendance layout.
const QList<int>& AttendanceWidths()
{
    static const QList<int> w = {0, 1420, 0, 1500, 820, 820, 820, 820, 0, 0, 0, 0, 0, -1};
    return w;
}

// The preview has one column more than the file: WriteKinds passes the plain Attendance layout
// when it writes, without 担当ID.
QStringList AttendanceGridColumns()
{
    QStringList c = LayoutColumns(TableLayout::Attendance);
    c << u"担当ID"_s;
    return c;
}

}  // namespace

// session_ is never null after the initializer: without a session in the context it points at the
// dialog's own fallbackSession_, and what done() stores then ends with the dialog. The order of
// the body matters, because the handlers use controls that are created at different places in it.
CombinedExportDialog::CombinedExportDialog(const ScreenContext& context, QWidget* parent)
    : QDialog(parent), context_(context), session_(context.session ? context.session : &fallbackSession_)
{
    setObjectName(u"DialogExportA"_s);
    setWindowTitle(u"エクスポート"_s);
    // All places below are absolute, so the size is fixed: 11400 twips are 760 pixels, and 8300
    // twips round to 553. It has to be set before frame2 takes its height from height().
    setFixedSize(Px(11400), Px(8300));

    duty_ = new ClickLabel(this);
    duty_->setObjectName(u"lblTantou"_s);
    Place(duty_, Px(120), Px(120), Px(11100), Px(330));
    connect(duty_, &ClickLabel::clicked, this, &CombinedExportDialog::ChooseDutyScope);

    auto* frame2 = new QWidget(this);
    frame2->setObjectName(u"Frame2"_s);
    Place(frame2, 0, 0, Px(3780), height());

    auto* periodLabel = new QLabel(u"期間(&T)"_s, frame2);
    Place(periodLabel, Px(240), Px(675), Px(3300), Px(300));
    from_ = new QDateEdit(frame2);
    from_->setObjectName(u"DTPicker1"_s);
    Place(from_, Px(240), Px(975), Px(1800), Px(360));
    auto* tilde = new QLabel(u"～"_s, frame2);
    Place(tilde, Px(2100), Px(1020), Px(300), Px(300));
    to_ = new QDateEdit(frame2);
    to_->setObjectName(u"DTPicker2"_s);
    Place(to_, Px(240), Px(1395), Px(1800), Px(360));
    periodLabel->setBuddy(from_);
    // The dates are set before the period callback is installed. That callback uses grid2_, grid3_
    // and upload_, which are created further down, so nothing may change the dates between the
    // set-up and their creation. A session without a valid date starts at today.
    from_->setDate(session_->Period.From.isValid() ? session_->Period.From : QDate::currentDate());
    to_->setDate(session_->Period.To.isValid() ? session_->Period.To : QDate::currentDate());
    // A date being typed is read once the typing rests, not at each digit.
    SetUpPeriodPickers(from_, to_, [this](bool typed) {
        // The ledger is not read again here, since its query takes no dates. The typed flag
        // becomes the afterPause argument of the two grid reads.
        QueryShifts(typed);
        QueryAttendance(typed);
        upload_->setEnabled(true);
    });

    auto* nameLabel = new QLabel(u"従業員氏名(&N)"_s, frame2);
    Place(nameLabel, Px(240), Px(1905), Px(3300), Px(300));
    picker_ = new ExportEmployeePicker(context_.db, frame2);
    Place(picker_, Px(240), Px(2205), Px(3360), Px(360));
    nameLabel->setBuddy(picker_);
    // Has to agree with the checked state given to check5_ just below. setChecked emits no clicked
    // signal, so the handler that keeps the two in step does not run during construction.
    picker_->SetExcludeRetired(true);
    check5_ = new QCheckBox(u"退社した従業員を除く"_s, frame2);
    check5_->setObjectName(u"Check5"_s);
    check5_->setChecked(true);
    Place(check5_, Px(480), Px(2625), Px(3100), Px(300));

    auto* dataLabel = new QLabel(u"出力するデータ(&D)"_s, frame2);
    Place(dataLabel, Px(240), Px(3075), Px(3300), Px(300));
    check1_ = new QCheckBox(u"従業員台帳"_s, frame2);
    check1_->setObjectName(u"Check1"_s);
    Place(check1_, Px(360), Px(3375), Px(1700), Px(300));
    check2_ = new QCheckBox(u"シフト表"_s, frame2);
    check2_->setObjectName(u"Check2"_s);
    Place(check2_, Px(360), Px(3705), Px(1500), Px(300));
    check4_ = new QCheckBox(u"曜日別シフト表"_s, frame2);
    check4_->setObjectName(u"Check4"_s);
    Place(check4_, Px(1800), Px(3705), Px(1900), Px(300));
    check3_ = new QCheckBox(u"出勤簿"_s, frame2);
    check3_->setObjectName(u"Check3"_s);
    Place(check3_, Px(360), Px(4035), Px(1500), Px(300));
    dataLabel->setBuddy(check1_);
    // check4_ is left out and starts unchecked. It stands for no file of its own; it only adds
    // rows to the shift file.
    for (QCheckBox* c : {check1_, check2_, check3_})
        c->setChecked(true);

    save_ = new QPushButton(u"ファイルに保存(&E)"_s, frame2);
    save_->setObjectName(u"Command10"_s);
    save_->setToolTip(u"データをテキストファイルで保存します"_s);
    Place(save_, Px(240), Px(4545), Px(3360), Px(420));
    mail_ = new QPushButton(u"ファイルのメール送信(&S)"_s, frame2);
    mail_->setObjectName(u"Command2"_s);
    mail_->setToolTip(u"データをメールで送信します"_s);
    Place(mail_, Px(240), Px(5025), Px(3360), Px(420));
    upload_ = new QPushButton(u"FTP アップローﾄﾞ(&P)"_s, frame2);
    upload_->setObjectName(u"Command3"_s);
    upload_->setToolTip(u"データをFTPサイトにアップロードします"_s);
    Place(upload_, Px(240), Px(5505), Px(3360), Px(420));
    settings_ = new QPushButton(u"設定(&F)"_s, frame2);
    settings_->setObjectName(u"Command4"_s);
    settings_->setToolTip(u"FTPサーバーログインの設定"_s);
    Place(settings_, Px(2400), Px(6000), Px(1200), Px(360));

    auto* ledgerHeading = Heading(this, u"Label3"_s, u"従業員台帳"_s);
    Place(ledgerHeading, Px(3840), Px(675), Px(7335), Px(300));
    label4_ = Heading(this, u"Label4"_s, u"シフト表"_s);
    Place(label4_, Px(3840), Px(3000), Px(7335), Px(300));
    label5_ = Heading(this, u"Label5"_s, u"出勤簿"_s);
    Place(label5_, Px(3840), Px(5280), Px(7335), Px(300));
    grid1_ = new ExportGrid(LayoutColumns(TableLayout::Ledger), LedgerWidths(), this);
    grid1_->setObjectName(u"DataGrid1"_s);
    Place(grid1_, Px(3840), Px(960), Px(7335), Px(1695));
    grid2_ = new ExportGrid(LayoutColumns(TableLayout::Shifts), ShiftWidths(), this);
    grid2_->setObjectName(u"DataGrid2"_s);
    Place(grid2_, Px(3840), Px(3240), Px(7335), Px(1815));
    grid3_ = new ExportGrid(AttendanceGridColumns(), AttendanceWidths(), this);
    grid3_->setObjectName(u"DataGrid3"_s);
    Place(grid3_, Px(3840), Px(5520), Px(7335), Px(1815));

    // Lies over the two lower grids and their headings: it runs from 3000 to 3000 + 4335 = 7335
    // twips, the same bottom edge as grid3_ at 5520 + 1815. Created after them, it is stacked
    // above them.
    log_ = new TransferLog(this);
    Place(log_, Px(3840), Px(3000), Px(7335), Px(4335));
    log_->onToggled = [this](bool open) { label5_->setVisible(!open && check3_->isChecked()); };
    Place(log_->doneLabel(), Px(240), Px(6450), Px(3360), Px(300));
    Place(log_->siteLabel(), Px(240), Px(7335), Px(2000), Px(300));
    Place(log_->toggleLabel(), Px(240), Px(7665), Px(2000), Px(300));

    auto* close = new QPushButton(u"Close"_s, this);
    close->setObjectName(u"cmdClose"_s);
    Place(close, Px(9975), Px(7560), Px(1200), Px(420));
    // reject() ends in done(), so closing this way also removes the work files and stores the
    // period.
    connect(close, &QPushButton::clicked, this, &QDialog::reject);

    connect(picker_, &ExportEmployeePicker::ChoiceChanged, this, [this] {
        Requery();
        upload_->setEnabled(true);
    });
    connect(check1_, &QCheckBox::clicked, this, [this] {
        // The retired filter can be changed only while the ledger is chosen, but its state goes on
        // applying to the picker when the box is disabled.
        check5_->setEnabled(check1_->isChecked());
        QueryLedger();
        upload_->setEnabled(true);
    });
    connect(check2_, &QCheckBox::clicked, this, [this] {
        // The weekday rows travel inside the shift file, so their box is cleared along with the
        // shift box. setChecked does not set off check4_'s own clicked handler.
        if (!check2_->isChecked())
            check4_->setChecked(false);
        // Must be set before LayOutGrids, which picks the ledger's height by it.
        gridsTouched_ = true;
        LayOutGrids();
        QueryShifts();
        upload_->setEnabled(true);
    });
    connect(check3_, &QCheckBox::clicked, this, [this] {
        gridsTouched_ = true;
        LayOutGrids();
        QueryAttendance();
        upload_->setEnabled(true);
    });
    connect(check4_, &QCheckBox::clicked, this, [this] { upload_->setEnabled(true); });
    connect(check5_, &QCheckBox::clicked, this, [this] {
        // The filter changes first, then the choice goes back to all employees, so an employee
        // picked under the old filter does not stay chosen.
        picker_->SetExcludeRetired(check5_->isChecked());
        picker_->SetText(ExportAllEmployeesText());
        QueryLedger();
    });
    // The result can be dropped because WriteKinds tells the user about failed writes itself.
    connect(save_, &QPushButton::clicked, this, [this] { (void)SaveExportFiles(); });
    connect(mail_, &QPushButton::clicked, this, &CombinedExportDialog::HandOffExportMail);
    connect(upload_, &QPushButton::clicked, this, &CombinedExportDialog::UploadCombinedExportByFtp);
    connect(settings_, &QPushButton::clicked, this, &CombinedExportDialog::OpenFtpSettings);

    // The list at load; the grids fill at the first showing.
    {
        // Without the blocker a ChoiceChanged from this text would run Requery before the dialog
        // is shown, and showEvent would then read everything a second time.
        const QSignalBlocker block(picker_);
        picker_->SetText(ExportAllEmployeesText());
    }
}

// Qt also sends a show event when a window comes back from being minimized, so the reads here are
// repeated then and must stay harmless to repeat.
void CombinedExportDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    ActiveAgain();
}

// Run at each showing and after another screen was opened from here, since that screen may have
// changed the session or the data. It rebuilds the duty caption and all three previews from the
// current state.
void CombinedExportDialog::ActiveAgain()
{
    SetDutyLabel();
    Requery();
}

void CombinedExportDialog::SetDutyLabel()
{
    duty_->setVisible(session_->PerDutyMode);
    duty_->setText(DutyCaptionText(session_->Duty));
}

void CombinedExportDialog::Requery()
{
    QueryLedger();
    QueryShifts();
    QueryAttendance();
}

// The grids read a page at a time: a period of years costs its count and
// one page, not its rows.
void CombinedExportDialog::QueryLedger()
{
    // The ledger grid stays visible when its box is off, so it is emptied; the other two grids are
    // hidden by LayOutGrids instead.
    if (!check1_->isChecked()) {
        grid1_->SetRows({});
        return;
    }
    grid1_->SetPagedRead(context_.db, LedgerRowsPaged(check5_->isChecked(), picker_->EmployeeId()));
}

// Outside per-duty mode the query gets duty 0, whatever the session's duty holds. WriteKinds
// derives the duty the same way, and the two must stay alike or the file would differ from the
// preview. The weekday rows that check4_ adds are not previewed.
void CombinedExportDialog::QueryShifts(bool afterPause)
{
    const int duty = session_->PerDutyMode ? session_->Duty.DutyId : 0;
    grid2_->SetPagedRead(context_.db, ShiftRowsPaged(from_->date(), to_->date(), duty, picker_->EmployeeId()),
                         afterPause);
}

// No duty is passed, so the per-duty mode does not narrow the attendance, neither here nor in the
// file.
void CombinedExportDialog::QueryAttendance(bool afterPause)
{
    grid3_->SetPagedRead(context_.db, AttendanceRowsPaged(from_->date(), to_->date(), picker_->EmployeeId()),
                         afterPause);
}

// Shares the area below the ledger between the two lower grids: with both chosen each gets its own
// slot of 1815 twips, with one chosen that grid takes the upper slot and grows to 3975, ending at
// 3240 + 3975 = 7215.
void CombinedExportDialog::LayOutGrids()
{
    const bool shifts = check2_->isChecked();
    const bool attendance = check3_->isChecked();
    grid2_->setVisible(shifts);
    grid3_->setVisible(attendance);
    label5_->setVisible(shifts && attendance && !log_->IsOpen());
    // label4_ heads the upper slot, not a fixed grid: with only the attendance chosen it reads
    // 出勤簿, and label5_ stays hidden.
    label4_->setText(shifts ? u"シフト表"_s : attendance ? u"出勤簿"_s : QString());
    label4_->setVisible(shifts || attendance);
    if (shifts && attendance) {
        Place(grid2_, Px(3840), Px(3240), Px(7335), Px(1815));
        Place(grid3_, Px(3840), Px(5520), Px(7335), Px(1815));
    } else if (shifts) {
        Place(grid2_, Px(3840), Px(3240), Px(7335), Px(3975));
    } else if (attendance) {
        Place(grid3_, Px(3840), Px(3240), Px(7335), Px(3975));
    }
    // With neither lower grid shown the ledger takes the whole height, 960 + 6255 = 7215, the same
    // bottom edge as a single tall grid. Otherwise 960 + 1815 = 2775 keeps it clear of the heading
    // at 3000. 1695 is the height the constructor gave it, valid until gridsTouched_ is set.
    const int ledgerHeight = gridsTouched_ ? (!shifts && !attendance ? 6255 : 1815) : 1695;
    Place(grid1_, Px(3840), Px(960), Px(7335), Px(ledgerHeight));
}

void CombinedExportDialog::ChooseDutyScope()
{
    if (!session_->PerDutyMode || !context_.opener)
        return;
    // Nothing is taken from the call itself; ActiveAgain reads the duty from session_ afresh.
    context_.opener->Open(u"frmSplashA"_s, DutyChoiceRequest{session_->Duty.DutyId}, this);
    ActiveAgain();
}

bool CombinedExportDialog::KindChosen(Kind kind) const
{
    switch (kind) {
    case kLedger:
        return check1_->isChecked();
    case kShifts:
        return check2_->isChecked();
    case kAttendance:
        return check3_->isChecked();
    }
    return false;
}

// Builds a path for each kind, chosen or not. The list is indexed with the Kind values, so its
// order must match kLedger, kShifts, kAttendance. With no employee name part, the name is just
// stem, kind and ".txt".
QStringList CombinedExportDialog::KindPaths(const QString& stem) const
{
    const QString name = picker_->NamePart().isEmpty() ? QString() : ExportNamePart(picker_->NamePart());
    return {stem + LedgerKind() + name + u".txt"_s, stem + ShiftKind() + name + u".txt"_s,
            stem + AttendanceKind() + name + u".txt"_s};
}

// Writes the chosen kinds one by one; a failure or a cancel skips that file only, and the rest are
// still tried. Returns true when nothing failed and nothing was cancelled, which includes the case
// that no kind was chosen and no file exists. Callers must empty writtenNames_ beforehand, because
// only the paths are reset here. workFolderForm changes nothing but the closing rule of the
// summary.
bool CombinedExportDialog::WriteKinds(const QString& stem, bool workFolderForm)
{
    stem_ = stem;
    const QStringList paths = KindPaths(stem);
    QStringList failures;
    bool cancelled = false;  // a file the user chose not to write
    // A file not written leaves the older file of its name as it was: said
    // only of those that were there.
    bool older[kAttendance + 1] = {};
    // Has to be looked up before the first write; afterwards an older file could not be told from
    // a new one.
    for (int k = kLedger; k <= kAttendance; ++k)
        older[k] = QFileInfo(paths.at(k)).isFile();
    // The loop below leaves a kind with continue only. A return from inside it would skip
    // restoreOverrideCursor and leave the wait cursor on the whole application.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    for (int k = kLedger; k <= kAttendance; ++k) {
        // Cleared before the check of the choice, so a kind switched off since the last run does
        // not bring its old path into the summary or the upload.
        writtenPaths_[k].clear();
        if (!KindChosen(Kind(k)))
            continue;
        // Each file is written from its read, row by row.
        QList<ExportQuery> sources;
        TableLayout layout = TableLayout::Ledger;
        const int duty = session_->PerDutyMode ? session_->Duty.DutyId : 0;
        if (k == kLedger) {
            // Contacts are stored trimmed first; the file then carries the
            // trimmed values.
            if (const Result<> trimmed = TrimEmployeeContacts(context_.db); !trimmed) {
                failures << trimmed.error;
                continue;
            }
            // The trimming may have changed stored contacts, so the preview is read again to show
            // what the file will carry.
            QueryLedger();
            sources << LedgerRowsQuery(check5_->isChecked(), picker_->EmployeeId());
        } else if (k == kShifts) {
            layout = TableLayout::Shifts;
            sources << ShiftRowsQuery(from_->date(), to_->date(), duty, picker_->EmployeeId());
            // A second source for the same file: the weekday rows share the shift layout and go
            // through the same check and the same encoding.
            if (check4_->isChecked())
                sources << WeekdayRowsQuery(duty, picker_->EmployeeId());
        } else {
            layout = TableLayout::Attendance;
            sources << AttendanceRowsQuery(from_->date(), to_->date(), picker_->EmployeeId());
        }
        const auto unwritable = FindUnwritableValues(context_.db, LayoutColumns(layout), sources);
        if (!unwritable) {
            failures << unwritable.error;
            continue;
        }
        const std::optional<TextEncoding> encoding = AskTextEncoding(this, *unwritable);
        // A cancel is only remembered. If nothing else fails, no message appears and the method
        // simply returns false at the end.
        if (!encoding) {
            cancelled = true;
            continue;
        }
        if (const Result<> written = StreamTableTextFile(context_.db, paths.at(k), layout, sources, *encoding);
            !written) {
            failures << written.error;
            continue;
        }
        // Set only after the whole write succeeded; from here on a non-empty path is the mark that
        // this kind's file was made, for the summary, the failure text and the upload alike.
        writtenPaths_[k] = paths.at(k);
        writtenNames_[k] = QFileInfo(paths.at(k)).fileName();
    }
    QApplication::restoreOverrideCursor();

    upload_->setEnabled(true);
    log_->doneLabel()->hide();
    // Built before the return for failures, so it describes this run's files even when some are
    // missing. An end date of 31 March 2024 gives a subject ending in "2024/03/31日までの状況".
    summary_ = {};
    summary_.subject = session_->CompanyName + u"　"_s + to_->date().toString(u"yyyy/MM/dd"_s) + u"日までの状況"_s;
    SummaryParts parts;
    parts.company = session_->CompanyName;
    if (session_->PerDutyMode)
        parts.dutyLabel = duty_->text();
    parts.from = from_->date();
    parts.to = to_->date();
    parts.employeeText = picker_->Text();
    if (!writtenPaths_[kLedger].isEmpty())
        parts.fileLines << writtenNames_[kLedger];
    if (!writtenPaths_[kShifts].isEmpty())
        parts.fileLines << writtenNames_[kShifts];
    if (check4_->isChecked() && !writtenPaths_[kShifts].isEmpty())
        parts.fileLines << u"曜日別シフト表を含む　"_s;
    if (!writtenPaths_[kAttendance].isEmpty())
        parts.fileLines << writtenNames_[kAttendance] << QString();
    parts.closingRule = workFolderForm;
    for (const QString& p : writtenPaths_) {
        if (!p.isEmpty())
            summary_.files << p;
    }
    summary_.body = SummaryBody(parts);
    if (!failures.isEmpty()) {
        // The three files are three writes: some may be whole and in place
        // while another was not written. The user is told which is which,
        // and of each file not written whether an older file of its name is
        // still there as it was.
        QStringList written;
        QStringList notWritten;
        QStringList kept;
        for (int k = kLedger; k <= kAttendance; ++k) {
            if (!KindChosen(Kind(k)))
                continue;
            const QString shown = QDir::toNativeSeparators(paths.at(k));
            if (!writtenPaths_[k].isEmpty()) {
                written << shown;
                continue;
            }
            // Files the user declined to write are listed here too, since they have no path
            // either.
            notWritten << shown;
            // Checked again after the writes, so an older file is reported as kept only when it
            // was there before and still is.
            if (older[k] && QFileInfo(paths.at(k)).isFile())
                kept << shown;
        }
        QString text = failures.join(u"\n"_s);
        if (!written.isEmpty())
            text += u"\n\n作成したファイル:\n"_s + written.join(u"\n"_s);
        // One heading is enough when each file not written has its older one left. Say the ledger
        // is written and the other two fail: with both older files present the counts are 2 and 2
        // and one list covers them; with only one present, 1 against 2, the failed files and the
        // kept one are listed apart. With nothing written and nothing kept, only the errors are
        // shown.
        if (!kept.isEmpty() && kept.size() == notWritten.size()) {
            text += u"\n\n作成できなかったファイル（同じ名前の以前のファイルは、そのまま残っています）:\n"_s +
                    notWritten.join(u"\n"_s);
        } else if (!written.isEmpty() || !kept.isEmpty()) {
            text += u"\n\n作成できなかったファイル:\n"_s + notWritten.join(u"\n"_s);
            if (!kept.isEmpty())
                text += u"\n\n同じ名前の以前のファイルが、そのまま残っています:\n"_s + kept.join(u"\n"_s);
        }
        CautionNotWritten(this, text);
        return false;
    }
    return !cancelled;
}

bool CombinedExportDialog::SaveExportFiles()
{
    writtenNames_ = {};
    const QString proposal = ExportStem(session_->DatabasePath, to_->date());
    // The name chosen is the stem of the three files, each a tab text.
    const std::optional<ExportTarget> chosen =
        AskExportTarget(this, ProposalIn(session_->ExportFolder, proposal),
                        {ExportFileKind{u"タブ区切りのテキストファイル (*.txt)"_s, u"txt"_s}}, 0, QString());
    if (!chosen)
        return false;
    // Cuts the four characters of ".txt", the only kind offered, so "report.txt" becomes the stem
    // "report". A path without that ending would lose part of its name here.
    const QString stem = chosen->path.chopped(4);
    // The files written carry the kind in their names, so the question is
    // about those that would be replaced; the chosen file itself stays.
    bool replaces = false;
    const QStringList paths = KindPaths(stem);
    for (int k = kLedger; k <= kAttendance; ++k)
        replaces = replaces || (KindChosen(Kind(k)) && QFile::exists(paths.at(k)));
    // One question stands for all files of the chosen kinds that would be replaced; existing files
    // of other kinds do not raise it.
    if (replaces && !AskYesNo(this, u"指定した名前のファイルが存在します。上書きしますか？"_s, u"Question"_s, QMessageBox::No))
        return false;
    return WriteKinds(stem, false);
}

bool CombinedExportDialog::WriteExportToWorkFolder()
{
    writtenNames_ = {};
    // The upload reads writtenPaths_ whatever this method returns. If the folder could not be
    // prepared, paths left from an earlier save would otherwise be sent.
    writtenPaths_ = {};
    const Result<QString> folder = PrepareWorkFolder();
    if (!folder) {
        Caution(this, folder.error);
        return false;
    }
    return WriteKinds(QDir(*folder).filePath(ExportStem(session_->DatabasePath, to_->date())), true);
}

void CombinedExportDialog::HandOffExportMail()
{
    // The qualifier is needed: inside the class the member of the same name hides the free
    // function. summary_ is named as an argument before the callback has run, and WriteKinds fills
    // it during the callback, so its new content exists only after that.
    divez::HandOffExportMail(this, context_.opener, u"メール送信用のテキストファイルを作成します。よろしいですか？"_s,
                             [this] { return SaveExportFiles(); }, summary_);
    ActiveAgain();
}

void CombinedExportDialog::UploadCombinedExportByFtp()
{
    if (!AskUploadQuestion(this))
        return;
    // A false result does not end the upload: the files that were written are still sent.
    const bool written = WriteExportToWorkFolder();
    QList<UploadItem> items;
    for (int k = kLedger; k <= kAttendance; ++k) {
        if (!writtenPaths_[k].isEmpty())
            items << UploadItem{writtenPaths_[k], writtenNames_[k]};
    }
    if (items.isEmpty()) {
        // After a false result the user has already seen a message or cancelled, so the hint is
        // only for a run in which no kind was chosen.
        if (written)
            Inform(this, u"アップロードするファイルが見つかりませんでした。出力するデータを確認してください。"_s);
        return;
    }
    const UploadRun run = RunExportUpload(this, context_.opener, *log_, items);
    if (run.openedSettings)
        ActiveAgain();
    // Without a connection the button stays enabled and the written files stay recorded, so the
    // user can correct the settings and try again.
    if (!run.connected) {
        settings_->setFocus();
        return;
    }
    // Disabled after any run that connected, even one that did not end well, until a handler for a
    // changed choice, a new write or the settings enables it again.
    upload_->setEnabled(false);
    // After a run that is not ok the names are kept, so PurgeExportWorkFiles still finds those
    // files when the dialog ends.
    if (run.ok) {
        writtenNames_ = {};
        writtenPaths_ = {};
    }
}

void CombinedExportDialog::OpenFtpSettings()
{
    if (context_.opener)
        context_.opener->Open(u"DialogInet"_s, ScreenRequest{}, this);
    upload_->setEnabled(true);
    ActiveAgain();
}

// Works from the names of the last write, which may have been a save to a folder of the user's
// choice. Each name is therefore turned into its work folder path, and the file is removed only
// when its parent is exactly the temp folder. Names that give no path are skipped, and a file that
// is already gone does no harm.
void CombinedExportDialog::PurgeExportWorkFiles()
{
    // Only work files of this screen go; saved files elsewhere stay.
    const QString work = QDir(UserFolder()).filePath(u"temp"_s);
    for (const QString& name : writtenNames_) {
        if (name.isEmpty())
            continue;
        const Result<QString> path = WorkFilePath(name);
        if (path && QFileInfo(*path).absolutePath() == QFileInfo(work).absoluteFilePath())
            QFile::remove(*path);
    }
}

// Accepting, rejecting and closing the window all pass through here. The period is stored whatever
// the result, so the next dialog on the same session starts with these dates.
void CombinedExportDialog::done(int result)
{
    PurgeExportWorkFiles();
    session_->Period.From = from_->date();
    session_->Period.To = to_->date();
    QDialog::done(result);
}

}  // namespace divez
