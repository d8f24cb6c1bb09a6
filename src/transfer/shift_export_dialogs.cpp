/*
 * Builds the two export dialogs on top of a shared base that holds the period, the employee
 * choice, the duty label and a preview grid. Showing a dialog runs ActiveAgain, which refreshes
 * the label, lets the subclass do its Activate step and then rebuilds the preview; a changed date
 * or employee rebuilds the preview alone. An export looks for rows, asks for a file name, asks for
 * a text encoding where the format needs one, writes the file and reports the end. Period and
 * export folder live in the session, or in a private fallback when the context has none, and
 * done() hands the period back.
 */
#include "transfer/shift_export_dialogs.h"

#include "data/storage_failure.h"
#include "core/transfer/calendar_csv.h"
#include "core/transfer/calendar_ics.h"
#include "core/transfer/export_stream.h"
#include "core/transfer/ftp_transfer.h"
#include "core/transfer/table_file.h"
#include "transfer/export_widgets.h"
#include "transfer/transfer_log.h"
#include "ui/click_label.h"
#include "ui/messages.h"
#include "workplace/axis_choice.h"
#include "workplace/settings.h"
#include "workplace/workplace_messages.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace divez {
namespace {

// The entries of the shift export's ファイル形式 in their order, as its
// Format counts them.
const QList<ExportFileKind>& ShiftExportKinds()
{
    // The position in this list is cast to ShiftExportDialog::Format and also indexes the format
    // box and the word list in SaveShiftExport. Index 2, for example, is xlsx, Format::Workbook
    // and エクセル形式の. A new kind has to take the same place in all four.
    static const QList<ExportFileKind> kinds = {
        {u"htm ファイル (*.htm)"_s, u"htm"_s},
        {u"html ファイル (*.html)"_s, u"html"_s},
        {u"エクセルファイル (*.xlsx)"_s, u"xlsx"_s},
        {u"カンマ区切りのテキストファイル(*.csv)"_s, u"csv"_s},
        {u"タブ区切りのテキストファイル (*.txt)"_s, u"txt"_s}};
    return kinds;
}

void Place(QWidget* w, int xTwips, int yTwips, int wTwips, int hTwips)
{
    w->setGeometry(Px(xTwips), Px(yTwips), Px(wTwips), Px(hTwips));
}

const QList<int>& PreviewWidths()
{
    static const QList<int> w = {0, 1420, 520, 0, 1500, 820, 820, 820, 820, 0, 0, 0, 0, 0};
    return w;
}

// The calendar file kinds in words, as the captions and the end message
// name them.
QString CalendarKindWord(bool ics) { return ics ? u"iCalendar"_s : u"CSV"_s; }

// The end of a calendar file export: the failure, or the offer to show the
// written file, naming its kind.
void ReportCalendarFile(QWidget* screen, const Result<>& written, const QString& path, bool ics)
{
    if (!written) {
        CautionNotWritten(screen, written.error);
        return;
    }
    if (AskYesNo(screen, CalendarKindWord(ics) + u"ファイルを作成しました。ファイルを表示しますか？"_s, u"Information"_s,
                 QMessageBox::Yes))
        OpenWrittenFile(screen, path);
}

}  // namespace

// ---- shared part ----------------------------------------------------------------

ShiftPreviewDialog::ShiftPreviewDialog(const ScreenContext& context, QWidget* parent)
    : QDialog(parent), context_(context), session_(context.session ? context.session : &fallbackSession_)
{
    // session_ is already set and is not null from here on: it points to the context's session or
    // to the dialog's own fallbackSession_. The code below can therefore use it without a test.
    setFixedSize(Px(11400), Px(8100));
    duty_ = new ClickLabel(this);
    duty_->setObjectName(u"lblTantou"_s);
    Place(duty_, 120, 60, 11100, 330);
    connect(duty_, &ClickLabel::clicked, this, &ShiftPreviewDialog::ChooseDutyScope);

    left_ = new QWidget(this);
    Place(left_, 0, 0, 3780, 8100);
    auto* periodLabel = new QLabel(u"期間(&T)"_s, left_);
    Place(periodLabel, 240, 450, 3300, 300);
    from_ = new QDateEdit(left_);
    from_->setObjectName(u"DTPicker1"_s);
    Place(from_, 240, 750, 1800, 360);
    auto* tilde = new QLabel(u"～"_s, left_);
    Place(tilde, 2100, 795, 300, 300);
    to_ = new QDateEdit(left_);
    to_->setObjectName(u"DTPicker2"_s);
    Place(to_, 240, 1170, 1800, 360);
    periodLabel->setBuddy(from_);
    // A session without a valid date starts the period at today; the two ends are tested
    // separately.
    from_->setDate(session_->Period.From.isValid() ? session_->Period.From : QDate::currentDate());
    to_->setDate(session_->Period.To.isValid() ? session_->Period.To : QDate::currentDate());
    // A date being typed is read once the typing rests, not at each digit.
    SetUpPeriodPickers(from_, to_, [this](bool typed) { BuildShiftExportQuery(typed); });

    auto* nameLabel = new QLabel(u"従業員氏名(&N)"_s, left_);
    Place(nameLabel, 240, 1680, 3300, 300);
    picker_ = new ExportEmployeePicker(context_.db, left_);
    picker_->SetExcludeRetired(true);
    Place(picker_, 240, 1980, 3360, 360);
    nameLabel->setBuddy(picker_);
    connect(picker_, &ExportEmployeePicker::ChoiceChanged, this, [this] { BuildShiftExportQuery(); });

    grid_ = new ExportGrid(LayoutColumns(TableLayout::Shifts), PreviewWidths(), this);
    grid_->setObjectName(u"DataGrid1"_s);
    Place(grid_, 3840, 450, 7335, 6855);

    auto* close = new QPushButton(u"Close"_s, this);
    close->setObjectName(u"cmdClose"_s);
    Place(close, 9975, 7455, 1200, 420);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);

    // Blocks the picker's signals until the constructor ends, so that setting the text starts no
    // query. The first preview is read in showEvent.
    const QSignalBlocker block(picker_);
    picker_->SetText(ExportAllEmployeesText());
}

// Dates set before the dialog is shown are picked up by the query that showEvent starts.
void ShiftPreviewDialog::SetPeriod(const QDate& from, const QDate& to)
{
    SetPeriodQuietly(from_, to_, from, to);
}

void ShiftPreviewDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Activate is virtual and would not reach the subclass from the base constructor, so the first
    // activation waits for the show event. Qt sends that event again when a hidden window is
    // shown, so the steps must bear being repeated.
    ActiveAgain();
}

void ShiftPreviewDialog::ActiveAgain()
{
    duty_->setVisible(session_->PerDutyMode);
    duty_->setText(DutyCaptionText(session_->Duty));
    // Must come before the query: the shift export fills in blank duties here, and the preview
    // then reads the rows with that duty.
    Activate();
    BuildShiftExportQuery();
}

// Duty and employee are passed as ids, where 0 stands for no single one chosen. DutyId() gives 0
// outside per-duty mode even if the session still holds a duty.
void ShiftPreviewDialog::BuildShiftExportQuery(bool afterPause)
{
    // The grid reads a page at a time: a period of years costs its count
    // and one page, not its rows.
    grid_->SetPagedRead(context_.db, ShiftRowsPaged(from_->date(), to_->date(), DutyId(), picker_->EmployeeId()),
                        afterPause);
}

void ShiftPreviewDialog::ChooseDutyScope()
{
    if (!session_->PerDutyMode || !context_.opener)
        return;
    context_.opener->Open(u"frmSplashA"_s, DutyChoiceRequest{session_->Duty.DutyId}, this);
    // The duty screen's choice is looked for in the session, so label, activation step and preview
    // are all renewed from there.
    ActiveAgain();
}

QString ShiftPreviewDialog::NamePart() const { return picker_->NamePart(); }

void ShiftPreviewDialog::MarkAllEmployeesWhenNoneChosen()
{
    // Id 0 means the text names no single employee and the export covers everyone. A half-typed
    // name is then replaced so that the box says what is exported; with an id such as 12 the text
    // stays.
    if (picker_->EmployeeId() == 0 && picker_->Text() != ExportAllEmployeesText())
        picker_->SetText(ExportAllEmployeesText());
}

// Close, Escape and the window's close button all end here through QDialog::reject, which makes
// this the one place to give the period back. It is stored before the base call, so code that runs
// after exec() sees the new dates.
void ShiftPreviewDialog::done(int result)
{
    session_->Period.From = from_->date();
    session_->Period.To = to_->date();
    QDialog::done(result);
}

// ---- calendar export ------------------------------------------------------------

CalendarExportDialog::CalendarExportDialog(const ScreenContext& context, bool outlook, QWidget* parent)
    : ShiftPreviewDialog(context, parent)
{
    setObjectName(u"DialogExportC"_s);
    setWindowTitle(outlook ? u"Micosoft Outlook 予定表形式インポート用ファイルの作成"_s
                           : u"Google カレンダーインポート用ファイルの作成"_s);
    option1_ = new QRadioButton(u"Google カレンダー用(&G)"_s, left_);
    option1_->setObjectName(u"Option1"_s);
    Place(option1_, 240, 2640, 3400, 300);
    option2_ = new QRadioButton(u"Micosoft Outlook 予定表用(&O)"_s, left_);
    option2_->setObjectName(u"Option2"_s);
    Place(option2_, 240, 2970, 3400, 300);
    check2_ = new QCheckBox(u"氏名を愛称で出力(&C)"_s, left_);
    check2_->setObjectName(u"Check2"_s);
    Place(check2_, 480, 3300, 3100, 300);
    check1_ = new QCheckBox(u"休日予定者を出力(&H)"_s, left_);
    check1_->setObjectName(u"Check1"_s);
    Place(check1_, 240, 3750, 3300, 300);
    auto* command3 = new QPushButton(u"インポート用CSVファイルの作成(&E)"_s, left_);
    command3->setObjectName(u"Command3"_s);
    Place(command3, 240, 4350, 3360, 420);
    label4_ = new QLabel(u"基準時刻は既定値(午前０時)で出力します。"_s, left_);
    label4_->setObjectName(u"Label4"_s);
    label4_->setWordWrap(true);
    Place(label4_, 240, 4900, 3360, 600);
    // Google Calendar reads neither the Japanese headings nor CP932 of the
    // calendar CSV; an iCalendar file is what it (and Outlook, and Apple's
    // calendar) imports as it is.
    auto* kindLabel = new QLabel(u"ファイルの種類(&K)"_s, left_);
    Place(kindLabel, 240, 5580, 3300, 300);
    fileKind_ = new QComboBox(left_);
    fileKind_->setObjectName(u"cboFileKind"_s);
    fileKind_->addItems({u"CSVファイル (Outlook形式)"_s, u"iCalendarファイル (.ics)"_s});
    // Google reads the iCalendar file as it is, and the CSV garbled.
    fileKind_->setCurrentIndex(outlook ? 0 : 1);
    auto nameKind = [this, command3] {
        // The iCalendar caption leaves out "インポート用": with the kind's
        // longer name it would not fit the button.
        command3->setText(IcsFile() ? u"iCalendarファイルの作成(&E)"_s : u"インポート用CSVファイルの作成(&E)"_s);
    };
    // Called once by hand, because the index was set before the signal was connected.
    nameKind();
    connect(fileKind_, &QComboBox::currentIndexChanged, this, nameKind);
    Place(fileKind_, 240, 5880, 3360, 360);
    kindLabel->setBuddy(fileKind_);
    auto* label2 = new ClickLabel(u"Google Calendar WEB "_s, left_);
    label2->setObjectName(u"Label2"_s);
    label2->setStyleSheet(u"color: blue; text-decoration: underline;"_s);
    label2->setCursor(Qt::PointingHandCursor);
    Place(label2, 240, 7365, 2400, 300);

    const SettingsStore store;
    // The nickname tick is kept in the settings between openings; done() writes it back.
    check2_->setChecked(store.Read(keys::ExportCCheck2) == CheckBox::Ticked);
    const QString axis = session_->AxisChoice;
    label4_->setVisible(AllowsMidnightDateDisplay(axis));

    auto targetClicked = [this] {
        // The nickname choice is open for the Google target without the off-duty list. Disabling
        // the box leaves its tick as it was.
        check2_->setEnabled(option1_->isChecked() && !check1_->isChecked());
    };
    connect(option1_, &QRadioButton::clicked, this, targetClicked);
    connect(option2_, &QRadioButton::clicked, this, targetClicked);
    (outlook ? option2_ : option1_)->setChecked(true);
    // setChecked emits no clicked signal, so the starting state has to be worked out here.
    targetClicked();
    connect(command3, &QPushButton::clicked, this, &CalendarExportDialog::CalendarCsvExport);
    connect(label2, &ClickLabel::clicked, this, [] {
        const SettingsStore settings;
        const QUrl url(settings.Read(keys::GoogleCalendarUrl));
        // An empty or unparsable setting has neither scheme, and the click then does nothing.
        if (url.scheme() == u"https"_s || url.scheme() == u"http"_s)
            QDesktopServices::openUrl(url);
    });
}

// Both radio buttons have left_ as parent, which makes them exclusive in Qt; callers can take "not
// Outlook" as Google.
bool CalendarExportDialog::OutlookTarget() const { return option2_->isChecked(); }

// Entry 1 is the iCalendar both in this box and in the kinds of AskTarget; the two orders must
// stay the same.
bool CalendarExportDialog::IcsFile() const { return fileKind_->currentIndex() == 1; }

void CalendarExportDialog::Activate()
{
    // With one duty chosen the off-duty list is unticked and locked. Going back to duty 0 unlocks
    // it but does not restore the tick, and outside per-duty mode the box is left alone.
    if (session_->PerDutyMode && session_->Duty.DutyId != 0) {
        check1_->setChecked(false);
        check1_->setEnabled(false);
    } else if (session_->PerDutyMode) {
        check1_->setEnabled(true);
    }
}

// May change the file kind box, so callers must ask IcsFile() after this returns and not before.
// With the box on CSV and a target of kind 1, the box moves to 1 and the caller writes an
// iCalendar file.
QString CalendarExportDialog::AskTarget(const QString& proposal)
{
    // The entries of ファイルの種類 in their order: the CSV, the iCalendar.
    static const QList<ExportFileKind> kinds = {{u"csv ﾌｧｲﾙ (*.csv)"_s, u"csv"_s},
                                                {u"iCalendar ﾌｧｲﾙ (*.ics)"_s, u"ics"_s}};
    const bool ics = IcsFile();
    const std::optional<ExportTarget> target =
        AskExportTarget(this, ProposalIn(session_->ExportFolder, ics ? proposal + u".ics"_s : proposal), kinds,
                        fileKind_->currentIndex(), kMsgOverwriteQuestion, true);
    if (!target)
        return {};
    // The kind follows the name, as in the shift export: a file named .ics
    // holds an iCalendar, one named .csv the CSV.
    fileKind_->setCurrentIndex(target->kind);
    return target->path;
}

void CalendarExportDialog::CalendarCsvExport()
{
    // Comes before the id and the name part are read, so that the box, the query and the proposed
    // file name agree.
    MarkAllEmployeesWhenNoneChosen();
    const int employee = Picker()->EmployeeId();
    if (check1_->isChecked()) {
        // The off-duty list has its own queries and writers, and takes over the whole export from
        // here.
        OffDutyCalendarCsvExport(employee);
        return;
    }
    const CalendarTarget target = OutlookTarget() ? CalendarTarget::Outlook : CalendarTarget::Google;
    // Only asked whether there are shifts; the file is written from the
    // read itself, row by row.
    const ExportQuery shifts = CalendarShiftsQuery(from_->date(), to_->date(), DutyId(), employee);
    const auto any = HasRows(context_.db, shifts);
    // The result has two layers: the outer test tells whether the read worked, the inner value
    // whether there are rows. Mixing them up would report a storage failure as an empty period.
    if (!any) {
        Caution(this, KnownStorageCause(any.error, u"カレンダーファイルの作成"_s));
        return;
    }
    if (!*any) {
        Inform(this, u"該当する期間のシフトが見つかりません。"_s);
        from_->setFocus();
        return;
    }
    const QString path = AskTarget(CalendarFileName(session_->DatabasePath, to_->date(), target, NamePart(), false));
    if (path.isEmpty())
        return;
    // The target is tested as well because the box can be ticked while disabled, as when the
    // stored tick meets the Outlook target.
    const bool nickname = check2_->isChecked() && target == CalendarTarget::Google;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    Result<> written;
    // These rows are read into memory for the iCalendar bytes and for the search for characters
    // the text encoding cannot hold. The CSV itself is streamed from the query.
    const auto rows = QueryCalendarShifts(context_.db, from_->date(), to_->date(), DutyId(), employee);
    if (!rows) {
        written = Result<>::FailFrom(rows);
    } else if (IcsFile()) {
        written = WriteFileAtomically(path, CalendarIcsBytes(*rows, target, nickname, session_->PerDutyMode,
                                                             DatabaseBaseName(session_->DatabasePath),
                                                             QDateTime::currentDateTimeUtc()));
    } else if (const auto encoding = AskTextEncoding(this, CalendarUnwritable(*rows, target, nickname))) {
        written = StreamCalendarCsvFile(context_.db, path, shifts, target, nickname, session_->PerDutyMode,
                                        *encoding);
    } else {
        // No encoding means the question was cancelled. Nothing has been written yet, so the
        // export ends without a report, and the wait cursor must be taken off on this way out too.
        QApplication::restoreOverrideCursor();
        return;
    }
    // Override cursors are stacked in Qt, so the one set above needs exactly one restore. It is
    // done before the report, whose questions should show the normal cursor.
    QApplication::restoreOverrideCursor();
    ReportCalendarFile(this, written, path, IcsFile());
}

void CalendarExportDialog::OffDutyCalendarCsvExport(int employeeId)
{
    // The same test on shifts as in the normal export: a period without a single shift stops here
    // instead of going on to a list of people off.
    const auto any = HasRows(context_.db, CalendarShiftsQuery(from_->date(), to_->date(), DutyId(), employeeId));
    // A read that failed is no period without shifts.
    if (!any) {
        Caution(this, KnownStorageCause(any.error, u"カレンダーファイルの作成"_s));
        return;
    }
    if (!*any) {
        Inform(this, u"該当する期間のシフトが見つかりません。"_s);
        from_->setFocus();
        return;
    }
    const CalendarTarget target = OutlookTarget() ? CalendarTarget::Outlook : CalendarTarget::Google;
    const QString path = AskTarget(CalendarFileName(session_->DatabasePath, to_->date(), target, NamePart(), true));
    if (path.isEmpty())
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    Result<> written;
    // The persons come first because the entries are worked out for exactly this list. If either
    // read fails, its error lands in `written` and is reported like a failed write.
    const auto persons = QueryOffDutyPersons(context_.db, employeeId);
    if (!persons) {
        written = Result<>::FailFrom(persons);
    } else {
        const auto entries =
            QueryOffDutyEntries(context_.db, from_->date(), to_->date(), *persons, check2_->isChecked());
        if (!entries)
            written = Result<>::FailFrom(entries);
        else if (IcsFile())
            written = WriteFileAtomically(path, OffDutyIcsBytes(*entries, DatabaseBaseName(session_->DatabasePath),
                                                                QDateTime::currentDateTimeUtc()));
        else if (const auto encoding = AskTextEncoding(this, OffDutyUnwritable(*entries)))
            written = WriteFileAtomically(
                path, OffDutyCsvBytes(*entries, target == CalendarTarget::Google && session_->PerDutyMode, *encoding));
        else {
            // The encoding question was cancelled before the file was opened, so there is nothing
            // to report.
            QApplication::restoreOverrideCursor();
            return;
        }
    }
    QApplication::restoreOverrideCursor();
    ReportCalendarFile(this, written, path, IcsFile());
}

void CalendarExportDialog::done(int result)
{
    // The outcome of the write is dropped: a setting that cannot be stored must not keep the
    // dialog from closing.
    SettingsStore store;
    (void)store.Write(keys::ExportCCheck2, check2_->isChecked() ? CheckBox::Ticked : CheckBox::Clear);
    ShiftPreviewDialog::done(result);
}

// ---- shift export ---------------------------------------------------------------

ShiftExportDialog::ShiftExportDialog(const ScreenContext& context, QWidget* parent)
    : ShiftPreviewDialog(context, parent)
{
    setObjectName(u"DialogExportB"_s);
    setWindowTitle(u"シフト勤務予定表のエクスポート "_s);
    auto* formatLabel = new QLabel(u"ファイル形式(&F)"_s, left_);
    Place(formatLabel, 240, 2640, 3300, 300);
    format_ = new QComboBox(left_);
    format_->setObjectName(u"Combo1"_s);
    // Same order as ShiftExportKinds(), since the index is handed on as the file kind.
    format_->addItems({u"ＨＴＭ形式のファイル"_s, u"ＨＴＭＬ形式のファイル"_s, u"エクセルファイル"_s,
                       u"カンマ区切りのｃｓｖ"_s, u"タブ区切りのテキスト"_s});
    format_->setCurrentIndex(4);
    Place(format_, 240, 2940, 3360, 360);
    formatLabel->setBuddy(format_);
    check1_ = new QCheckBox(u"休日予定者を出力(&H)"_s, left_);
    check1_->setObjectName(u"Check1"_s);
    Place(check1_, 240, 3420, 3300, 300);
    connect(format_, &QComboBox::currentIndexChanged, this, [this](int index) {
        // Indexes 3 and 4 are the CSV and the tab text, the two forms that can hold the off-duty
        // list. Going from 4 to 2 unticks and locks the box; going on to 3 unlocks it, still
        // unticked.
        const bool text = index >= 3;
        if (!text)
            check1_->setChecked(false);
        check1_->setEnabled(text);
    });

    auto* save = new QPushButton(u"ファイルに保存(&E)"_s, left_);
    save->setObjectName(u"Command10"_s);
    Place(save, 240, 3930, 3360, 420);
    auto* mail = new QPushButton(u"ファイルのメール送信(&S)"_s, left_);
    mail->setObjectName(u"Command2"_s);
    Place(mail, 240, 4410, 3360, 420);
    auto* upload = new QPushButton(u"FTP アップローﾄﾞ(&P)"_s, left_);
    upload->setObjectName(u"Command3"_s);
    Place(upload, 240, 4890, 3360, 420);
    // The returned bool matters to the mail hand-off; for the button the messages already shown
    // are enough.
    connect(save, &QPushButton::clicked, this, [this] { (void)SaveShiftExport(); });
    connect(mail, &QPushButton::clicked, this, &ShiftExportDialog::HandOffExportMail);
    connect(upload, &QPushButton::clicked, this, &ShiftExportDialog::UploadShiftExport);

    progress_ = new QProgressBar(this);
    progress_->setObjectName(u"ProgressBar1"_s);
    Place(progress_, 3840, 7455, 5000, 300);
    progress_->hide();

    log_ = new TransferLog(this);
    Place(log_, 3840, 3000, 7335, 4455);
    // The log lies over the lower part of the grid, from 3000 down. Open, the grid ends at 450 +
    // 2175 = 2625, just above it; closed, it gets back its full height and ends at 7305.
    log_->onToggled = [this](bool open) { Place(grid_, 3840, 450, 7335, open ? 2175 : 6855); };
    Place(log_->doneLabel(), 240, 5460, 3360, 300);
    Place(log_->siteLabel(), 240, 7035, 2000, 300);
    Place(log_->toggleLabel(), 240, 7365, 2000, 300);
}

// Runs on each activation, ahead of the preview query, so the filled-in rows are already in what
// the user sees. A failure is dropped, and the preview is read all the same.
void ShiftExportDialog::Activate()
{
    // Shifts stored without a duty count as duty 0 for the export; a
    // read-only session writes nothing.
    if (context_.rights.CanEdit())
        (void)FillBlankShiftDuties(context_.db);
}

// Carries no file ending: saving passes it as the proposal, and uploading adds the ending itself.
// The date in it is the end of the period.
QString ShiftExportDialog::FileStemName() const
{
    return ExportFileName(session_->DatabasePath, to_->date(),
                          check1_->isChecked() ? u"(休日予定者)"_s : ShiftKind(), NamePart(), {});
}

bool ShiftExportDialog::NoRows()
{
    // Asks the preview's row count, not the database, so it speaks for the choices the grid was
    // last given. True means the user has been told and the caller just stops.
    if (grid_->RowCount() == 0) {
        Inform(this, u"該当する期間のシフトが見つかりません。"_s);
        from_->setFocus();
        return true;
    }
    return false;
}

// A cancelled question also returns Ok, so callers must test `cancelled` after the result before
// they treat the file as written. Both flags are reset first, and the caller's old values do not
// matter.
Result<> ShiftExportDialog::WriteExport(const QString& path, Format format, bool* weekday, bool* cancelled)
{
    *weekday = false;
    *cancelled = false;
    MarkAllEmployeesWhenNoneChosen();
    const int employee = Picker()->EmployeeId();
    // The format comes from the chosen file name and can differ from the format box. A ticked box
    // with an .xlsx name therefore still writes the shifts.
    if (check1_->isChecked() && (format == Format::Csv || format == Format::Tab)) {
        const auto persons = QueryOffDutyPersons(context_.db, employee);
        if (!persons)
            return Result<>::FailFrom(persons);
        const auto entries = QueryOffDutyEntries(context_.db, from_->date(), to_->date(), *persons, false);
        if (!entries)
            return Result<>::FailFrom(entries);
        // Asked before the file is opened, so cancelling leaves an existing file of that name as
        // it was.
        const std::optional<TextEncoding> encoding = AskTextEncoding(this, OffDutyUnwritable(*entries));
        if (!encoding) {
            *cancelled = true;
            return Result<>::Ok();
        }
        return WriteFileAtomically(path, OffDutyListBytes(*entries, format == Format::Tab, *encoding));
    }
    // The file is written from the preview's read itself, row by row, so a
    // long period never holds the file (or a second copy of the rows) in
    // memory.
    const ExportQuery shifts = ShiftRowsQuery(from_->date(), to_->date(), DutyId(), employee);
    // HTML and workbook return from here without an encoding question. The two text forms go on
    // below.
    switch (format) {
    case Format::Htm:
    case Format::Html:
        // The window title ends in a space, which trimmed() keeps out of the page title.
        return StreamShiftHtmlFile(context_.db, path, shifts, windowTitle().trimmed());
    case Format::Workbook:
        return StreamWorkbookFile(context_.db, path, ShiftColumnNames(), ShiftColumnNames(), shifts);
    case Format::Csv:
    case Format::Tab:
        break;
    }
    // One source for the CSV; the tab text can get the weekday table as a second one in the same
    // file.
    QList<ExportQuery> sources{shifts};
    if (format == Format::Tab && AskYesNo(this, u"同条件で「 曜日別シフト表 」も出力しますか？"_s)) {
        sources << WeekdayRowsQuery(DutyId(), employee);
        *weekday = true;
    }
    // Searches the sources together, so one answer about the encoding covers the weekday table
    // too.
    const auto unwritable = FindUnwritableValues(context_.db, ShiftColumnNames(), sources);
    if (!unwritable)
        return Result<>::FailFrom(unwritable);
    const std::optional<TextEncoding> encoding = AskTextEncoding(this, *unwritable);
    if (!encoding) {
        *cancelled = true;
        *weekday = false;
        return Result<>::Ok();
    }
    if (format == Format::Csv)
        return StreamShiftCsvFile(context_.db, path, shifts, *encoding);
    return StreamTableTextFile(context_.db, path, TableLayout::Shifts, sources, *encoding);
}

// Returns true when a file was written, whether or not the user then opens it. The mail hand-off
// relies on this, as it must not go on with a file that failed or was cancelled.
bool ShiftExportDialog::SaveShiftExport()
{
    // Takes away the labels an earlier upload may have left, which say nothing about this save.
    for (QWidget* w : {static_cast<QWidget*>(log_->toggleLabel()), static_cast<QWidget*>(log_->siteLabel()),
                       log_->doneLabel()})
        w->hide();
    if (NoRows())
        return false;
    const std::optional<ExportTarget> target =
        AskExportTarget(this, ProposalIn(session_->ExportFolder, FileStemName()), ShiftExportKinds(),
                        format_->currentIndex(), u"指定した名前のファイルが存在します。上書きしますか？"_s);
    if (!target)
        return false;
    const QString path = target->path;
    // The kind is taken from the file dialog's answer, not from the format box; the cast relies on
    // the shared order of the lists.
    const Format format = Format(target->kind);
    static const QStringList words = {u"HTM形式の"_s, u"HTML形式の"_s, u"エクセル形式の"_s, u"カンマ区切りのテキスト"_s,
                                      u"タブ区切りのテキスト"_s};
    const QString word = words.at(target->kind);
    // Remembered before writing, so the next proposal starts in this folder even if the write
    // fails.
    session_->ExportFolder = FolderOf(path);
    bool weekday = false;
    bool cancelled = false;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const Result<> written = WriteExport(path, format, &weekday, &cancelled);
    // Restored straight after the call, ahead of the three outcomes, so failure, cancel and
    // success need no restore of their own.
    QApplication::restoreOverrideCursor();
    if (!written) {
        CautionNotWritten(this, written.error);
        return false;
    }
    if (cancelled)
        return false;
    // Replaced once the file exists; a failed or cancelled save leaves the summary of the previous
    // one in place.
    summary_ = {};
    summary_.files = {path};
    summary_.subject = session_->CompanyName + u"　"_s + to_->date().toString(u"yyyy/MM/dd"_s) + u"日までのシフト表"_s;
    SummaryParts parts;
    parts.company = session_->CompanyName;
    if (session_->PerDutyMode)
        parts.dutyLabel = duty_->text();
    parts.from = from_->date();
    parts.to = to_->date();
    parts.employeeText = Picker()->Text();
    parts.fileLines = {QFileInfo(path).fileName()};
    if (weekday)
        parts.fileLines << u"曜日別シフト表を含む　"_s;
    summary_.body = SummaryBody(parts);
    if (AskYesNo(this, word + u"ファイルを作成しました。ファイルを表示しますか？"_s, u"Information"_s, QMessageBox::Yes))
        OpenWrittenFile(this, path);
    return true;
}

void ShiftExportDialog::HandOffExportMail()
{
    // The divez:: is needed: inside the class the plain name finds this method, which hides the
    // free function. The callback runs SaveShiftExport, and that is what fills summary_ with the
    // file, subject and body.
    divez::HandOffExportMail(this, context_.opener, u"メール送信用のデータファイルを作成します。よろしいですか？"_s,
                             [this] { return SaveShiftExport(); }, summary_);
    ActiveAgain();
}

void ShiftExportDialog::UploadShiftExport()
{
    // NoRows goes in as the check for something to send. No folder back means the upload ends
    // before a file is made.
    const std::optional<QString> folder = BeginExportUpload(this, *log_, [this] { return NoRows(); });
    if (!folder)
        return;
    // A combo box without a selection reports -1, which is not a valid list position; the bound
    // turns it into 0, the htm kind.
    const int index = qBound(0, format_->currentIndex(), 4);
    // The upload shows no file dialog, so the ending comes from the format box: index 4 gives the
    // stem plus .txt. The same name serves for the local file and for the upload item.
    const QString name = FileStemName() + u'.' + ShiftExportKinds().at(index).ending;
    const QString path = QDir(*folder).filePath(name);
    bool weekday = false;
    bool cancelled = false;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const Result<> written = WriteExport(path, Format(index), &weekday, &cancelled);
    QApplication::restoreOverrideCursor();
    if (!written) {
        // Nothing written, nothing sent: no connection is made.
        CautionNotWritten(this, written.error);
        return;
    }
    if (cancelled)
        return;
    // If the settings were opened on the way, the whole activation is run again. ActiveAgain ends
    // with the same query, so either branch rebuilds the preview once.
    if (RunExportUpload(this, context_.opener, *log_, {UploadItem{path, name}}).openedSettings)
        ActiveAgain();
    else
        BuildShiftExportQuery();
}

}  // namespace divez
