/*
 * Previews the employee ledger or the attendance book in a grid and writes the same selection to a
 * file. The period, employee and retired controls feed both Requery, which fills the grid, and
 * WriteTo, which builds its own query from them. SaveExport and UploadExportByFtp each settle on a
 * path and call WriteTo; mailing goes through SaveExport and uses what it leaves in summary_.
 * Controls that belong to the other table stay null, so they are read only after a check.
 */
#include "transfer/table_export_dialog.h"

#include "core/transfer/export_stream.h"
#include "core/transfer/ftp_transfer.h"
#include "core/transfer/table_file.h"
#include "transfer/export_widgets.h"
#include "transfer/transfer_log.h"
#include "ui/click_label.h"
#include "ui/messages.h"
#include "workplace/workplace_messages.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace divez {
namespace {

void Place(QWidget* w, int xTwips, int yTwips, int wTwips, int hTwips)
{
    w->setGeometry(Px(xTwips), Px(yTwips), Px(wTwips), Px(hTwips));
}

// The entries of ファイル形式 in their order: the workbook, the tab text.
const QList<ExportFileKind>& TableExportKinds()
{
    // Positions matter: the combo box lists the workbook at 0 and the text at 1, SaveExport
    // compares the chosen kind with 0, and the upload looks up its ending by index.
    static const QList<ExportFileKind> kinds = {{u"エクセルファイル (*.xlsx)"_s, u"xlsx"_s},
                                                {u"タブ区切りのテキストファイル (*.txt)"_s, u"txt"_s}};
    return kinds;
}

const QList<int>& LedgerWidths()
{
    static const QList<int> w = {-1, 1420, 1420, 820, 820, 820, 820, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
                                 3600, 3600, -1, -1, 3600};
    return w;
}
const QList<int>& AttendanceWidths()
{
    static const QList<int> w = {0, 1600, 0, 1700, 1000, 1000, 900, 900, 900, 900, 900, 820, -1, -1};
    return w;
}

}  // namespace

// session_ points at the caller's session when there is one, so the folder SaveExport stores there
// is shared, and that session has to outlive the dialog. Otherwise it points at the dialog's own
// fallbackSession_, so it is never null.
TableExportDialog::TableExportDialog(const ScreenContext& context, Table table, QWidget* parent)
    : QDialog(parent), context_(context), session_(context.session ? context.session : &fallbackSession_),
      table_(table)
{
    const bool ledger = table_ == Table::Ledger;
    setObjectName(ledger ? u"DialogExportE"_s : u"DialogExportD"_s);
    setWindowTitle(ledger ? u"従業員台帳のエクスポート "_s : u"出勤簿のエクスポート "_s);
    setFixedSize(Px(11400), Px(8100));

    // y runs down the left column in twips. The ledger adds 450 for its check box and the
    // attendance book 1230 for its period, so the format label lands at 1500 or 2280.
    int y = 300;
    if (!ledger) {
        auto* periodLabel = new QLabel(u"期間(&T)"_s, this);
        Place(periodLabel, 240, y, 3300, 300);
        from_ = new QDateEdit(this);
        from_->setObjectName(u"DTPicker1"_s);
        Place(from_, 240, y + 300, 1800, 360);
        auto* tilde = new QLabel(u"～"_s, this);
        Place(tilde, 2100, y + 345, 300, 300);
        to_ = new QDateEdit(this);
        to_->setObjectName(u"DTPicker2"_s);
        Place(to_, 240, y + 720, 1800, 360);
        periodLabel->setBuddy(from_);
        // The dates are set before the handler is attached, because Requery needs picker_ and
        // grid_, which are created further down.
        from_->setDate(QDate::currentDate());
        to_->setDate(QDate::currentDate());
        // A date being typed is read once the typing rests, not at each digit.
        SetUpPeriodPickers(from_, to_, [this](bool typed) { Requery(typed); });
        y += 1230;
    }
    auto* nameLabel = new QLabel(u"従業員氏名(&N)"_s, this);
    Place(nameLabel, 240, y, 3300, 300);
    picker_ = new ExportEmployeePicker(context_.db, this);
    Place(picker_, 240, y + 300, 3360, 360);
    nameLabel->setBuddy(picker_);
    y += 750;
    if (ledger) {
        retired_ = new QCheckBox(u"退社した従業員を除く"_s, this);
        retired_->setObjectName(u"Check1"_s);
        Place(retired_, 480, y, 3100, 300);
        // clicked fires for the user only, so SetLedgerPreset has to pass its own setChecked on to
        // the picker.
        connect(retired_, &QCheckBox::clicked, this, [this] {
            picker_->SetExcludeRetired(retired_->isChecked());
            Requery();
        });
        y += 450;
    } else {
        // The attendance export never lists retired employees.
        picker_->SetExcludeRetired(true);
    }
    auto* formatLabel = new QLabel(u"ファイル形式(&F)"_s, this);
    Place(formatLabel, 240, y, 3300, 300);
    format_ = new QComboBox(this);
    format_->setObjectName(u"Combo1"_s);
    format_->addItems({u"エクセルファイル"_s, u"タブ区切りのテキスト"_s});
    format_->setCurrentIndex(1);
    Place(format_, 240, y + 300, 3360, 360);
    formatLabel->setBuddy(format_);
    y += 900;

    auto* save = new QPushButton(u"ファイルに保存(&E)"_s, this);
    save->setObjectName(u"Command10"_s);
    save->setToolTip(u"データをファイルで保存します"_s);
    Place(save, 240, y, 3360, 420);
    auto* mail = new QPushButton(u"ファイルのメール送信(&S)"_s, this);
    mail->setObjectName(u"Command2"_s);
    mail->setToolTip(u"データをメールで送信します"_s);
    Place(mail, 240, y + 480, 3360, 420);
    auto* upload = new QPushButton(u"FTP アップローﾄﾞ(&P)"_s, this);
    upload->setObjectName(u"Command3"_s);
    upload->setToolTip(u"データをFTPサイトにアップロードします"_s);
    Place(upload, 240, y + 960, 3360, 420);

    // 担当ID is added for the grid alone; the text file is written by the plain
    // TableLayout::Attendance.
    grid_ = new ExportGrid(ledger ? LayoutColumns(TableLayout::Ledger)
                                  : LayoutColumns(TableLayout::Attendance) << u"担当ID"_s,
                           ledger ? LedgerWidths() : AttendanceWidths(), this);
    grid_->setObjectName(u"DataGrid1"_s);
    Place(grid_, 3840, 300, 7335, 6855);

    // The log shares the grid's area. Opened, it starts at 3000, so the grid shrinks to end at 300
    // + 2175 = 2475; closed, the grid reaches down to 7155 again.
    log_ = new TransferLog(this);
    Place(log_, 3840, 3000, 7335, 4455);
    log_->onToggled = [this](bool open) { Place(grid_, 3840, 300, 7335, open ? 2175 : 6855); };
    Place(log_->doneLabel(), 240, y + 1500, 3360, 300);
    Place(log_->siteLabel(), 240, 7035, 2000, 300);
    Place(log_->toggleLabel(), 240, 7365, 2000, 300);

    auto* close = new QPushButton(u"Close"_s, this);
    close->setObjectName(u"cmdClose"_s);
    Place(close, 9975, 7455, 1200, 420);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);

    connect(picker_, &ExportEmployeePicker::ChoiceChanged, this, [this] { Requery(); });
    connect(save, &QPushButton::clicked, this, [this] { (void)SaveExport(); });
    connect(mail, &QPushButton::clicked, this, &TableExportDialog::HandOffExportMail);
    connect(upload, &QPushButton::clicked, this, &TableExportDialog::UploadExportByFtp);

    // Sets the starting text without ChoiceChanged, so it triggers no query during construction;
    // the first read comes with showEvent.
    const QSignalBlocker block(picker_);
    picker_->SetText(ledger ? QString() : ExportAllEmployeesText());
}

void TableExportDialog::SetLedgerPreset(const EmployeeExportRequest& request)
{
    if (retired_) {
        retired_->setChecked(request.excludeRetired);
        picker_->SetExcludeRetired(request.excludeRetired);
    }
    picker_->SetText(request.nameText);
}

void TableExportDialog::SetPeriod(const QDate& from, const QDate& to)
{
    // Only the attendance screen has a period. Both dates are put in before the single Requery.
    if (!from_)
        return;
    SetPeriodQuietly(from_, to_, from, to);
    Requery();
}

void TableExportDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    ActiveAgain();
}

void TableExportDialog::ActiveAgain()
{
    Requery();
}

// The filters are read from the controls at each call. A change to them belongs in WriteTo too, or
// the file no longer matches the grid.
void TableExportDialog::Requery(bool afterPause)
{
    // The grid reads a page at a time: a period of years costs its count
    // and one page, not its rows.
    if (table_ == Table::Ledger)
        grid_->SetPagedRead(context_.db, LedgerRowsPaged(retired_->isChecked(), picker_->EmployeeId()), afterPause);
    else
        grid_->SetPagedRead(context_.db, AttendanceRowsPaged(from_->date(), to_->date(), picker_->EmployeeId()),
                            afterPause);
}

// The ledger takes today's date. Attendance takes the last day of its period, so a span from the
// 1st to the 30th is named after the 30th.
QString TableExportDialog::ProposedName() const
{
    if (table_ == Table::Ledger)
        return ExportFileName(session_->DatabasePath, QDate::currentDate(), LedgerKind(), picker_->NamePart(), {});
    return ExportFileName(session_->DatabasePath, to_->date(), AttendanceKind(), picker_->NamePart(), {});
}

// Tells the user itself, so callers just return on true. An empty ledger answers false, and its
// file is still written.
bool TableExportDialog::NoRows()
{
    if (table_ == Table::Attendance && grid_->RowCount() == 0) {
        Inform(this, u"この期間に該当する出勤簿はありません。"_s);
        return true;
    }
    return false;
}

// Has three results: an encoding; nullopt with failed untouched when the user gives none; nullopt
// with an error in failed when the rows cannot be read. WriteTo tells the last two apart by that
// error.
std::optional<TextEncoding> TableExportDialog::AskEncodingFor(TableLayout layout, const QList<ExportQuery>& sources,
                                                              Result<>* failed)
{
    const auto unwritable = FindUnwritableValues(context_.db, LayoutColumns(layout), sources);
    if (!unwritable) {
        *failed = Result<>::FailFrom(unwritable);
        return std::nullopt;
    }
    return AskTextEncoding(this, *unwritable);
}

Result<> TableExportDialog::WriteTo(const QString& path, bool workbook, bool* cancelled)
{
    *cancelled = false;
    // Restored just before the single return at the end; an early return in between would leave
    // the wait cursor on.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    Result<> written;
    if (table_ == Table::Ledger) {
        // Contacts are stored trimmed first, and the file carries the
        // trimmed values.
        written = TrimEmployeeContacts(context_.db);
        // Brings the trimmed contacts into the preview. The trimming comes before the encoding
        // question, so it is not undone if the user stops there.
        if (written)
            Requery();
    }
    if (written) {
        // The file is written from the preview's read, row by row.
        if (table_ == Table::Ledger) {
            const ExportQuery ledger = LedgerRowsQuery(retired_->isChecked(), picker_->EmployeeId());
            // A workbook raises no encoding question. Cp932 only fills the optional so that the
            // test below passes; StreamWorkbookFile does not receive it.
            const std::optional<TextEncoding> encoding =
                workbook ? std::optional(TextEncoding::Cp932) : AskEncodingFor(TableLayout::Ledger, {ledger}, &written);
            // If the user gave no encoding, written is still ok and this counts as a cancel. If
            // the check itself failed, ok is false, so cancelled stays false and the error goes
            // back to the caller.
            if (!written || !encoding)
                *cancelled = written.ok;
            else
                written = workbook ? StreamWorkbookFile(context_.db, path, LedgerWorkbookHeadings(),
                                                        LayoutColumns(TableLayout::Ledger), ledger)
                                   : StreamTableTextFile(context_.db, path, TableLayout::Ledger, {ledger}, *encoding);
        } else {
            const ExportQuery attendance = AttendanceRowsQuery(from_->date(), to_->date(), picker_->EmployeeId());
            const std::optional<TextEncoding> encoding =
                workbook ? std::optional(TextEncoding::Cp932)
                         : AskEncodingFor(TableLayout::Attendance, {attendance}, &written);
            if (!written || !encoding)
                *cancelled = written.ok;
            else
                written = workbook ? StreamWorkbookFile(context_.db, path, AttendanceWorkbookColumns(),
                                                        AttendanceWorkbookColumns(), attendance)
                                   : StreamTableTextFile(context_.db, path, TableLayout::Attendance, {attendance},
                                                         *encoding);
        }
    }
    QApplication::restoreOverrideCursor();
    return written;
}

// Touches summary_ only once the file is written, so a false return leaves the summary of the last
// successful save in place.
bool TableExportDialog::SaveExport()
{
    for (QWidget* w : {static_cast<QWidget*>(log_->toggleLabel()), static_cast<QWidget*>(log_->siteLabel()),
                       log_->doneLabel()})
        w->hide();
    if (NoRows())
        return false;
    // The combo box only proposes a format; the kind that comes back with the target decides what
    // is written.
    const std::optional<ExportTarget> target =
        AskExportTarget(this, ProposalIn(session_->ExportFolder, ProposedName()), TableExportKinds(),
                        format_->currentIndex(), u"指定した名前のファイルが存在します。\n上書きしますか？"_s);
    if (!target)
        return false;
    const QString path = target->path;
    // Stored before writing, so the next proposal starts in this folder even if the write fails.
    session_->ExportFolder = FolderOf(path);
    const bool workbook = target->kind == 0;
    bool cancelled = false;
    if (const Result<> written = WriteTo(path, workbook, &cancelled); !written) {
        CautionNotWritten(this, written.error);
        return false;
    }
    if (cancelled)
        return false;
    const QString name = QFileInfo(path).fileName();
    summary_ = {};
    summary_.files = {path};
    SummaryParts parts;
    parts.company = session_->CompanyName;
    parts.employeeText = picker_->Text();
    parts.fileLines = {name};
    if (table_ == Table::Ledger) {
        summary_.subject = session_->CompanyName + u"　従業員台帳"_s;
    } else {
        summary_.subject = session_->CompanyName + u"　"_s + to_->date().toString(u"yyyy/MM/dd"_s) + u"日までの出勤簿"_s;
        parts.from = from_->date();
        parts.to = to_->date();
    }
    summary_.body = SummaryBody(parts);
    const QString word = workbook ? u"エクセル形式の"_s : u"タブ区切りのテキスト"_s;
    // The answer concerns opening the file only; the save counts as done either way.
    if (AskYesNo(this, word + u"ファイルを作成しました。ファイルを表示しますか？"_s, u"Information"_s, QMessageBox::Yes))
        OpenWrittenFile(this, path);
    return true;
}

void TableExportDialog::HandOffExportMail()
{
    // The prefix reaches the free function that this method's name hides. summary_ goes by
    // reference, so what SaveExport fills in during the call is what gets mailed.
    divez::HandOffExportMail(this, context_.opener, u"メール送信用のデータファイルを作成します。よろしいですか？"_s,
                             [this] { return SaveExport(); }, summary_);
    ActiveAgain();
}

void TableExportDialog::UploadExportByFtp()
{
    // An empty result covers a No, no rows and a work folder that could not be prepared; the user
    // has already been told, so nothing more is said here.
    const std::optional<QString> folder = BeginExportUpload(this, *log_, [this] { return NoRows(); });
    if (!folder)
        return;
    // No file dialog appears here, so the combo box decides: index 0 gives xlsx, any other txt.
    const bool workbook = format_->currentIndex() == 0;
    const QString name = ProposedName() + u'.' + TableExportKinds().at(workbook ? 0 : 1).ending;
    const QString path = QDir(*folder).filePath(name);
    bool cancelled = false;
    if (const Result<> written = WriteTo(path, workbook, &cancelled); !written) {
        CautionNotWritten(this, written.error);
        return;
    }
    if (cancelled)
        return;
    // The path is a working copy, which RunExportUpload deletes once it is sent. The grid is read
    // again only if the settings screen was opened over this one.
    if (RunExportUpload(this, context_.opener, *log_, {UploadItem{path, name}}).openedSettings)
        ActiveAgain();
}

}  // namespace divez
