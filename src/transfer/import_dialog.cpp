/*
 * Imports an employee ledger, shift table or attendance book from a text file, beside previews of
 * the data now stored. The chosen kind decides which options and previews are visible. RunImport
 * gets a path from a file dialog or the FTP hook, runs the import routine of that kind with the
 * callbacks built by Prompts, and passes the outcome to ShowOutcome, which shows a message or the
 * counts. The previews are first read when the dialog is shown, and again after a window opened
 * from here closes or an import completes.
 */
#include "transfer/import_dialog.h"

#include "data/storage_failure.h"
#include "data/stored_date.h"
#include "data/workplace_kind.h"
#include "transfer/import_mapping_dialog.h"
#include "ui/click_label.h"
#include "ui/data_grid.h"
#include "ui/messages.h"
#include "ui/tips_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QSqlRecord>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QTableView>
#include <QVBoxLayout>

#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace divez {
namespace {

constexpr int kTwipsPerPixel = 15;
// Rounds to the nearest pixel, for sizes that are not negative: 820 twips are 54.67 pixels and
// give 55, 345.26 give 23.
int Px(double twips) { return static_cast<int>(twips / kTwipsPerPixel + 0.5); }

// The number is the position in grids_, models_ and previewHeadings_ alike, so the three must keep
// this order. No kind gives -1, which callers have to test before indexing; ReloadPreview ignores
// it.
int IndexOf(ImportKind kind)
{
    switch (kind) {
    case ImportKind::Employees: return 0;
    case ImportKind::Shifts: return 1;
    case ImportKind::Attendance: return 2;
    case ImportKind::None: break;
    }
    return -1;
}

// None would also map to the employee ledger, but it does not get this far: OpenMapping and
// RunImport both return on it first.
MappingKind MappingOf(ImportKind kind)
{
    switch (kind) {
    case ImportKind::Shifts: return MappingKind::Shift;
    case ImportKind::Attendance: return MappingKind::Attendance;
    default: return MappingKind::Employee;
    }
}

// Column widths of the three previews in twips (0 hides; -1 keeps the default).
const QList<int>& PreviewWidths(int index)
{
    // The widths go by position in a SELECT *, so each list follows the column order of its table.
    // A column inserted into a table moves the ones after it onto their neighbours' widths.
    static const QList<int> ledger{-1, 1420, 1420, 820, 820, 820, 820, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
                                   3600, 3600, -1, -1, 3600};
    static const QList<int> shifts{0, 1420, 520, 0, 1500, 820, 820, 820, 820, 0, 0, 0, 0, 0};
    static const QList<int> attendance{0, 1420, 0, 1500, 820, 820, 820, 820, 0, 0, 0, 0, 0, -1};
    return index == 0 ? ledger : index == 1 ? shifts : attendance;
}

// Shows the stored dates of a preview as the screens show dates (yyyy/MM/dd).
class ShownDates : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;
    // Only the displayed text of the date column changes; other roles still give the stored value.
    // A text that is no valid date is shown as it is stored rather than blank.
    QVariant data(const QModelIndex& index, int role) const override
    {
        const QVariant value = QIdentityProxyModel::data(index, role);
        if (role != Qt::DisplayRole || index.column() != dateColumn_)
            return value;
        const QDate date = FromStoredDate(value.toString());
        return date.isValid() ? QVariant(ToShownDate(date)) : value;
    }
    void SetDateColumn(int column) { dateColumn_ = column; }

private:
    // With -1 no column matches and the rows pass through unchanged, which is also what a table
    // without a 日付 column gets.
    int dateColumn_ = -1;
};

}  // namespace

// Builds and connects the controls, then ends in the state with no kind chosen and no results
// shown. It reads no rows: the preview queries wait for the first show.
ImportDialog::ImportDialog(const QSqlDatabase& db, const SessionState& session, EditRights rights,
                           const QList<Duty>& duties, ImportFtpHooks ftp, QWidget* parent)
    : QDialog(parent), db_(db), session_(session), rights_(rights), ftp_(std::move(ftp))
{
    setObjectName(u"DialogInport"_s);
    setWindowTitle(u"インポート"_s);

    auto* label7 = new QLabel(u"インポートするデータ(&D)"_s, this);
    label7->setObjectName(u"Label7"_s);
    option1_ = new QRadioButton(u"従業員台帳"_s, this);
    option1_->setObjectName(u"Option1"_s);
    option2_ = new QRadioButton(u"シフト表"_s, this);
    option2_->setObjectName(u"Option2"_s);
    option3_ = new QRadioButton(u"出勤簿"_s, this);
    option3_->setObjectName(u"Option3"_s);
    label7->setBuddy(option1_);
    check3_ = new QCheckBox(u"ＦＴＰサイトからインポート(&F)　　　　　　　"_s, this);
    check3_->setObjectName(u"Check3"_s);
    label9_ = new ClickLabel(u"FTPサイトを表示　"_s, this);
    label9_->setObjectName(u"Label9"_s);
    label9_->setStyleSheet(u"color: blue; text-decoration: underline;"_s);
    label9_->setCursor(Qt::PointingHandCursor);
    label9_->hide();
    label10_ = new QLabel(u"インポート(&I)"_s, this);
    label10_->setObjectName(u"Label10"_s);
    check1_ = new QCheckBox(u"従業員台帳に同じ氏名IDがあ場合は、従業員情報を更新する(&C)"_s, this);
    check1_->setObjectName(u"Check1"_s);
    check2_ = new QCheckBox(u"インポートするシフト表の「 勤務担当 」を変更する(&C)"_s, this);
    check2_->setObjectName(u"Check2"_s);
    label6_ = new QLabel(u"勤務担当(&T)"_s, this);
    label6_->setObjectName(u"Label6"_s);
    dbcShift_ = new QComboBox(this);
    dbcShift_->setObjectName(u"dbcShift"_s);
    // The blank first entry carries an invalid QVariant, by which RunImport tells "nothing chosen"
    // from a real duty ID.
    dbcShift_->addItem(QString(), QVariant());
    for (const Duty& d : duties)
        dbcShift_->addItem(d.name, d.id);
    label6_->setBuddy(dbcShift_);
    check5_ = new QCheckBox(u"勤務時間を再計算する(&C)"_s, this);
    check5_->setObjectName(u"Check5"_s);
    command6_ = new QPushButton(u"インポート(&E)"_s, this);
    command6_->setObjectName(u"Command6"_s);
    label10_->setBuddy(command6_);
    command6_->setEnabled(rights_.CanEdit());
    command11_ = new QPushButton(u"設定(&S)"_s, this);
    command11_->setObjectName(u"Command11"_s);
    picture6_ = new ClickLabel(u"？"_s, this);
    picture6_->setObjectName(u"Picture6"_s);
    picture6_->setToolTip(u"ワンポイントアドバイス"_s);
    picture6_->setCursor(Qt::PointingHandCursor);
    picture6_->setStyleSheet(u"color: navy; font-weight: bold; border: 1px solid gray; padding: 2px 6px;"_s);
    progressBar1_ = new QProgressBar(this);
    progressBar1_->setObjectName(u"ProgressBar1"_s);
    progressBar1_->setTextVisible(false);
    label2_ = new QLabel(this);
    label2_->setObjectName(u"Label2"_s);
    label1_ = new QLabel(this);
    label1_->setObjectName(u"Label1"_s);
    label16_ = new QLabel(u"インポートは正常に完了しました"_s, this);
    label16_->setObjectName(u"Label16"_s);
    label16_->setStyleSheet(u"color: blue;"_s);
    txtMemo_ = new QPlainTextEdit(this);
    txtMemo_->setObjectName(u"txtMemo"_s);
    txtMemo_->setReadOnly(true);
    txtMemo_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    txtFileName1_ = new QLineEdit(this);
    txtFileName1_->setObjectName(u"txtFileName1"_s);
    // Not shown to the user: it carries the path of the latest import to FileName() and to the
    // mapping dialog.
    txtFileName1_->hide();
    cmdClose_ = new QPushButton(u"Close"_s, this);
    cmdClose_->setObjectName(u"cmdClose"_s);
    // Keeps Enter from closing the dialog or starting an import by accident, since buttons in a
    // QDialog are auto-default unless told otherwise.
    cmdClose_->setAutoDefault(false);
    command6_->setAutoDefault(false);
    command11_->setAutoDefault(false);

    const QStringList headings{u"現在の従業員台帳"_s, u"現在のシフト表 ( 最近の ９０日間 ）"_s,
                               u"現在の出勤簿  ( 最近の ９０日間 ） "_s};
    auto* right = new QVBoxLayout;
    for (int i = 0; i < 3; ++i) {
        previewHeadings_[i] = new QLabel(headings[i], this);
        previewHeadings_[i]->setObjectName(u"Label%1"_s.arg(3 + i));
        previewHeadings_[i]->setStyleSheet(u"background: #d8d8d8; padding: 2px;"_s);
        models_[i] = new QSqlQueryModel(this);
        grids_[i] = new QTableView(this);
        grids_[i]->setObjectName(u"DataGrid%1"_s.arg(1 + i));
        // The grid sees the rows through this proxy, while queries are set on models_[i] behind
        // it. Model indexes meant for the grid must therefore come from the grid's own model().
        auto* shown = new ShownDates(this);
        shown->setSourceModel(models_[i]);
        grids_[i]->setModel(shown);
        grids_[i]->setEditTriggers(QAbstractItemView::NoEditTriggers);
        grids_[i]->verticalHeader()->setDefaultSectionSize(Px(345.26));
        grids_[i]->setMinimumHeight(Px(6420));
        right->addWidget(previewHeadings_[i]);
        right->addWidget(grids_[i], 1);
    }

    auto* left = new QVBoxLayout;
    left->addWidget(label7);
    left->addWidget(option1_);
    left->addWidget(option2_);
    left->addWidget(option3_);
    auto* ftpRow = new QHBoxLayout;
    ftpRow->addWidget(check3_);
    ftpRow->addStretch(1);
    left->addLayout(ftpRow);
    left->addWidget(label9_, 0, Qt::AlignRight);
    left->addSpacing(8);
    left->addWidget(label10_);
    left->addWidget(check1_);
    left->addWidget(check2_);
    auto* dutyRow = new QHBoxLayout;
    dutyRow->addWidget(label6_);
    dutyRow->addWidget(dbcShift_, 1);
    left->addLayout(dutyRow);
    left->addWidget(check5_);
    auto* commands = new QHBoxLayout;
    commands->addWidget(picture6_);
    commands->addStretch(1);
    commands->addWidget(command6_);
    commands->addWidget(command11_);
    left->addLayout(commands);
    left->addWidget(progressBar1_);
    left->addWidget(label16_);
    left->addWidget(label2_);
    left->addWidget(label1_);
    left->addWidget(txtMemo_, 1);
    left->addStretch(0);
    left->addWidget(cmdClose_, 0, Qt::AlignRight);

    auto* leftPanel = new QWidget(this);
    leftPanel->setLayout(left);
    leftPanel->setFixedWidth(Px(6600));
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(leftPanel);
    layout->addLayout(right, 1);
    resize(Px(17400), Px(8400));

    // The radio buttons and the FTP box use clicked, which only the user sets off: ChooseKind and
    // OnFtpToggled call setChecked themselves and would otherwise run again from inside. The duty
    // box uses toggled, so that clearing it in code also hides the duty list.
    connect(option1_, &QRadioButton::clicked, this, [this] { ChooseKind(ImportKind::Employees); });
    connect(option2_, &QRadioButton::clicked, this, [this] { ChooseKind(ImportKind::Shifts); });
    connect(option3_, &QRadioButton::clicked, this, [this] { ChooseKind(ImportKind::Attendance); });
    connect(check3_, &QCheckBox::clicked, this, &ImportDialog::OnFtpToggled);
    connect(check2_, &QCheckBox::toggled, this, &ImportDialog::OnDutyOverrideToggled);
    connect(label9_, &ClickLabel::clicked, this, [this] {
        if (ftp_.openSite)
            ftp_.openSite();
    });
    connect(command6_, &QPushButton::clicked, this, &ImportDialog::RunImport);
    connect(command11_, &QPushButton::clicked, this, &ImportDialog::OpenMapping);
    connect(picture6_, &ClickLabel::clicked, this, &ImportDialog::ShowHelp);
    connect(cmdClose_, &QPushButton::clicked, this, &QDialog::reject);

    ResetResults();
    ChooseKind(ImportKind::None);
}

QString ImportDialog::FileName() const
{
    return txtFileName1_->text();
}

void ImportDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A dialog can be shown more than once, as after being hidden; only the first show loads the
    // previews.
    if (!previewsShown_) {
        previewsShown_ = true;
        ReloadPreviews();
    }
}

void ImportDialog::ChooseKind(ImportKind kind)
{
    // Set before anything else, because OnDutyOverrideToggled, called further down both directly
    // and through the toggled signal, reads it.
    kind_ = kind;
    const int index = IndexOf(kind);
    // The three buttons share a parent and exclude one another, so the one switched on clears the
    // one chosen before, whatever the order of these calls.
    option1_->setChecked(kind == ImportKind::Employees);
    option2_->setChecked(kind == ImportKind::Shifts);
    option3_->setChecked(kind == ImportKind::Attendance);
    static const QStringList captions{u"従業員台帳のインポート(&I)"_s, u"シフト表のインポート(&I)"_s,
                                      u"出勤簿のインポート(&I)"_s};
    label10_->setText(index < 0 ? u"インポート(&I)"_s : captions[index]);
    // The previews leaving go first: showing a widget lays its window out
    // at once, and with the leaving preview still there the window would
    // have to hold two of them and grow to twice their height.
    for (int i = 0; i < 3; ++i) {
        if (index >= 0 && i != index) {
            grids_[i]->hide();
            previewHeadings_[i]->hide();
        }
    }
    for (int i = 0; i < 3; ++i) {
        // With no kind chosen the three previews stand one above the other.
        const bool shown = index < 0 || i == index;
        grids_[i]->setVisible(shown);
        previewHeadings_[i]->setVisible(shown);
        // A preview filled while hidden scrolled for a size it did not have
        // then, leaving its last row cut at the bottom: once shown and laid
        // out, it brings its current row into sight again.
        if (shown && isVisible())
            QMetaObject::invokeMethod(
                grids_[i], [grid = grids_[i]] { grid->scrollTo(grid->currentIndex()); }, Qt::QueuedConnection);
    }
    check1_->setVisible(kind == ImportKind::Employees);
    // Each choice of the shift table starts without a duty override, so one ticked for an earlier
    // import is not carried over unnoticed.
    if (kind == ImportKind::Shifts)
        check2_->setChecked(false);
    check2_->setVisible(kind == ImportKind::Shifts);
    // Called directly as well, because clearing a box that was already clear sends no signal, and
    // the duty list must also go when another kind is chosen.
    OnDutyOverrideToggled(kind == ImportKind::Shifts && check2_->isChecked());
    check5_->setVisible(kind == ImportKind::Attendance || kind == ImportKind::None);
    // The mapping dialog needs to know which kind it maps, so its button stays off until one is
    // chosen.
    command11_->setEnabled(index >= 0);
}

void ImportDialog::OnDutyOverrideToggled(bool on)
{
    const bool shown = on && kind_ == ImportKind::Shifts;
    label6_->setVisible(shown);
    dbcShift_->setVisible(shown);
    // The focus moves only when the window is on screen, not while the constructor sets up the
    // first state.
    if (shown && isVisible())
        dbcShift_->setFocus();
}

void ImportDialog::SetFromFtp(bool on)
{
    check3_->setChecked(on);
    // setChecked sends no clicked signal, so the handler is called by hand; the address check then
    // runs as it does for a click.
    OnFtpToggled(on);
}

void ImportDialog::OnFtpToggled(bool on)
{
    if (!on) {
        label9_->hide();
        return;
    }
    // Asks the hook afresh on each call, since the settings window opened below may change the
    // answer. With no address, the user first gets that window; only if the second check still
    // fails is the box unticked with a message. A missing hook counts as no address.
    auto addressSet = [this] { return ftp_.addressSet && ftp_.addressSet(); };
    if (!addressSet() && ftp_.openSettings) {
        ftp_.openSettings(this);
        ActiveAgain();
    }
    if (!addressSet()) {
        Inform(this, u"FTPログインの設定に誤りがあります。"_s);
        check3_->setChecked(false);
        label9_->hide();
        return;
    }
    label9_->show();
}

void ImportDialog::ResetResults()
{
    label1_->hide();
    label2_->hide();
    label16_->hide();
    progressBar1_->hide();
    txtMemo_->clear();
    txtMemo_->hide();
}

// An empty path means that there is nothing to import, be it a missing FTP hook or a window closed
// without a file; RunImport then ends without a message.
QString ImportDialog::PickFile()
{
    if (check3_->isChecked()) {
        if (!ftp_.fetch)
            return QString();
        const QString fetched = ftp_.fetch(this);  // the file picker, a window of its own
        ActiveAgain();
        return fetched;
    }
    return AskImportFile(this, session_.ExportFolder);
}

// Builds the callbacks through which an import asks, tells and reports progress. They capture this
// dialog, so they must not be kept beyond its life.
ImportPrompts ImportDialog::Prompts()
{
    ImportPrompts p;
    p.ask = [this](const QString& q) { return AskYesNo(this, q, u"Question"_s, QMessageBox::Yes); };
    p.inform = [this](const QString& m) { Inform(this, m); };
    // The progress window opens with the writing pass; its cancel undoes the whole import.
    auto dialog = std::make_shared<std::unique_ptr<QProgressDialog>>();
    // std::function needs a copyable callable, which a lambda holding a unique_ptr is not; the
    // shared_ptr around it lets all copies use one progress window, closed when the last copy
    // goes.
    p.progress = [this, dialog](int done, int total) {
        // Created on the first report, because only then is the total known.
        if (!*dialog) {
            *dialog = std::make_unique<QProgressDialog>(u"インポートしています…"_s, u"キャンセル"_s, 0, total, this);
            (*dialog)->setWindowTitle(u"インポート"_s);
            (*dialog)->setWindowModality(Qt::WindowModal);
            (*dialog)->setMinimumDuration(300);
            progressBar1_->setMaximum(total);
            progressBar1_->show();
        }
        // Redrawing for each row would slow the import, so the bars move on every 200th row and at
        // the end: with 450 rows at 200, 400 and 450. For a modal window setValue also processes
        // events, which is how a click on its cancel button gets through.
        if (done % 200 == 0 || done >= total) {
            (*dialog)->setValue(std::min(done, total));
            progressBar1_->setValue(std::min(done, total));
        }
        // False tells the import that the user cancelled.
        return !(*dialog)->wasCanceled();
    };
    return p;
}

void ImportDialog::RunImport()
{
    // The old results and file name go before the checks, so counts of an earlier import do not
    // stay on screen beside a run that ends early.
    ResetResults();
    txtFileName1_->clear();
    if (!rights_.CanEdit() || kind_ == ImportKind::None)
        return;
    // The override needs a duty. This is asked before the file is picked, so that the user does
    // not fetch one in vain.
    if (kind_ == ImportKind::Shifts && check2_->isChecked() && !dbcShift_->currentData().isValid()) {
        Inform(this, u"勤務担当が選択されていません。"_s);
        dbcShift_->setFocus();
        return;
    }
    // Read once, before the file is picked: it decides at the end whether the path is a downloaded
    // copy to delete or the user's own file, which must stay.
    const bool downloaded = check3_->isChecked();
    const QString path = PickFile();
    if (path.isEmpty())
        return;
    txtFileName1_->setText(path);

    // The calculation settings of the session, used by the shift and attendance imports; the
    // ledger import takes none.
    ImportHourSettings hours;
    hours.unitMinutes = session_.CalculationUnitMinutes();
    hours.graceRounding = session_.GraceRounding;
    hours.rules = session_.Payroll;
    ImportOutcome outcome;
    // The commands wait while an import runs; its questions stay answerable.
    for (QWidget* w : std::initializer_list<QWidget*>{command6_, command11_, cmdClose_, option1_, option2_, option3_, check3_})
        w->setEnabled(false);
    switch (kind_) {
    case ImportKind::Employees:
        outcome = ImportEmployeeLedger(db_, {path, check1_->isChecked()}, Prompts());
        break;
    case ImportKind::Shifts: {
        ShiftImportOptions o;
        o.path = path;
        // Without the tick, dutyOverride keeps the default that ShiftImportOptions gives it.
        if (check2_->isChecked())
            o.dutyOverride = dbcShift_->currentData().toInt();
        o.baseHour = session_.BaseHour;
        o.hours = hours;
        outcome = ImportShifts(db_, o, Prompts());
        break;
    }
    case ImportKind::Attendance:
        // The options are filled by position: path, whether to recalculate the hours, base hour,
        // hour settings.
        outcome = ImportAttendance(db_, {path, check5_->isChecked(), session_.BaseHour, hours}, Prompts());
        break;
    case ImportKind::None: break;
    }
    // All can be switched on without asking again: an import only gets here with edit rights and a
    // kind chosen, the conditions under which the import and mapping buttons are enabled.
    for (QWidget* w : std::initializer_list<QWidget*>{command6_, command11_, cmdClose_, option1_, option2_, option3_, check3_})
        w->setEnabled(true);
    ShowOutcome(outcome);
    if (downloaded)
        QFile::remove(path);  // the downloaded copy, whatever the import did
}

void ImportDialog::ShowOutcome(const ImportOutcome& outcome)
{
    switch (outcome.status) {
    // Nothing is retried after the mapping dialog closes; the user starts the import again.
    case ImportStatus::MappingMissing: {
        Inform(this, kMsgMappingMissing);
        ImportMappingDialog mapping(MappingOf(kind_), false, QString(), session_.ExportFolder, ftp_.fetch, this);
        mapping.exec();
        ActiveAgain();
        return;
    }
    case ImportStatus::Failed:
    case ImportStatus::Cancelled:
        progressBar1_->hide();
        Inform(this, outcome.FailureText());
        return;
    // Ends without a message, unlike a failure or a cancel, which show the outcome's text.
    case ImportStatus::Stopped:
        progressBar1_->hide();
        return;
    case ImportStatus::Completed: break;
    }
    const QString added = QString::number(outcome.added);
    // The meaning of this count depends on the kind. For the ledger it also depends on the update
    // box: ticked, it is labelled as rows updated, otherwise as rows not registered. Shifts and
    // attendance label it as entries not registered among the employees.
    const QString other = QString::number(outcome.other);
    switch (kind_) {
    case ImportKind::Employees:
        label2_->setText(u"新規入力件数 "_s + added + u" 件"_s);
        label1_->setText((check1_->isChecked() ? u"更新件数　 "_s : u"未登録件数　"_s) + other + u" 件"_s);
        break;
    case ImportKind::Shifts:
        label2_->setText(u"シフト表　　入力件数　"_s + added + u" 件"_s);
        label1_->setText(u"従業員台帳　未登録件数　"_s + other + u" 件"_s);
        break;
    case ImportKind::Attendance:
        label2_->setText(u"入力件数　　　"_s + added + u" 件"_s);
        label1_->setText(u"従業員情報 未登録件数 "_s + other + u" 件"_s);
        break;
    case ImportKind::None: break;
    }
    // Works on a copy, because replace changes the string in place and the outcome is const.
    txtMemo_->setPlainText(QString(outcome.memo).replace(u"\r\n"_s, u"\n"_s));
    txtMemo_->setVisible(!outcome.memo.isEmpty());
    // A QProgressBar whose minimum and maximum are both 0 shows an endless busy animation, so the
    // maximum is at least 1. With 12 added and 3 others the bar stands full at 15 of 15; with no
    // rows it stays empty at 0 of 1.
    progressBar1_->setMaximum(std::max(1, outcome.added + outcome.other));
    progressBar1_->setValue(outcome.added + outcome.other);
    progressBar1_->show();
    label16_->show();
    label2_->show();
    label1_->show();
    // Only the table just imported into is read again. A failure is reported by ReloadPreview
    // itself here, as no group reload is running.
    ReloadPreview(IndexOf(kind_));
}

void ImportDialog::OpenMapping()
{
    if (kind_ == ImportKind::None)
        return;
    // Passes on the FTP tick and the path of the latest import, which is empty when none has been
    // picked.
    ImportMappingDialog mapping(MappingOf(kind_), check3_->isChecked(), txtFileName1_->text(), session_.ExportFolder,
                                ftp_.fetch, this);
    mapping.exec();
    ActiveAgain();
}

void ImportDialog::ShowHelp()
{
    TipText tips;
    tips.title = u"インポートについて"_s;
    tips.lines[0] = u"インポートできるファイル形式は、タブ区切り(TXT)、(DAT)のテキストファイルです。\n"_s;
    tips.lines[1] = u"他の形式のファイルは、Ｅｘｃｅｌなどでタブ区切り(TXT)のテキスト形式で保存してください。"_s;
    tips.lines[2] = u"インポート処理は一行目(見出し行）は読み込みません。"_s;
    tips.lines[3] = u"見出し行がないデータの場合は、１行目に「見出し」を挿入してください。"_s;
    tips.lines[6] = u"氏名IDは、従業員台帳に登録されている従業員固有の番号（長整数型）です。インポートするシフト表の氏名ID"
                    "（従業員コード等）を従業員台帳の氏名IDにあわせてください。"_s;
    TipsWindow::ShowTips(this, tips);
    ActiveAgain();
}

// Called once a window opened from this dialog has closed. All three previews are read again,
// which also puts their current rows back to the starting position.
void ImportDialog::ActiveAgain()
{
    ReloadPreviews();
}

void ImportDialog::ReloadPreviews()
{
    // One message for the three lists: they fail together.
    tellPreviewFailure_ = false;
    // Keeps the first failure only. ReloadPreview clears previewFailure_ on each call, so it has
    // to be picked up inside the loop, before the next list overwrites it.
    QString failure;
    for (int i = 0; i < 3; ++i) {
        ReloadPreview(i);
        if (failure.isEmpty())
            failure = previewFailure_;
    }
    // Switched back on so that a later reload of a single preview reports its own failure.
    tellPreviewFailure_ = true;
    TellPreviewFailure(failure);
}

void ImportDialog::TellPreviewFailure(const QString& failure)
{
    // An empty list would look like a workplace without those rows.
    if (!failure.isEmpty())
        CautionWhenShown(this, u"現在のデータを読み込めませんでした。一覧には表示されていません。\n"_s + failure);
}

void ImportDialog::ReloadPreview(int index)
{
    // Takes the -1 that IndexOf gives for no kind, so callers need not test for it.
    if (index < 0 || index > 2)
        return;
    QSqlQuery q(db_);
    if (index == 0) {
        q.prepare(u"SELECT * FROM 従業員情報 WHERE 氏名ID <> 0 ORDER BY 氏名ID ASC"_s);
    } else {
        // A table name cannot be bound as a parameter, so it is joined from two fixed texts, while
        // the date is bound in its stored form. The first day counts too: on 2024/03/31 the list
        // starts with 2024/01/01.
        q.prepare(u"SELECT * FROM "_s + (index == 1 ? u"シフト表"_s : u"出勤簿"_s) +
                  u" WHERE 日付 >= ? ORDER BY 日付, 出勤時刻, 退勤時刻, 氏名ID ASC"_s);
        q.addBindValue(ToStoredDate(QDate::currentDate().addDays(-90)));
    }
    // Emptied first, so a failure of an earlier load is not reported again after a good one.
    previewFailure_.clear();
    // The failure text has to be made before the query is moved into the model below; after that q
    // no longer holds the error.
    if (!q.exec())
        previewFailure_ = StorageFailureText(q, u"取込画面の一覧の表示"_s);
    models_[index]->setQuery(std::move(q));
    if (tellPreviewFailure_)
        TellPreviewFailure(previewFailure_);
    // The model may fetch rows in batches. Without this loop the row count below could stop at the
    // first batch, and a dated preview would open on a row in the middle instead of its last.
    while (models_[index]->canFetchMore())
        models_[index]->fetchMore();
    // A server hands its column names back folded (氏名id): the captions
    // are the names as the workplace file spells them.
    const QSqlRecord columns = models_[index]->record();
    for (int c = 0; c < columns.count(); ++c)
        models_[index]->setHeaderData(c, Qt::Horizontal, CanonicalColumnName(columns.fieldName(c)));
    // The date column is looked up by name on each load, since the tables have it in different
    // places. A result without it gives -1, which switches the conversion off.
    if (auto* shown = dynamic_cast<ShownDates*>(grids_[index]->model()))
        shown->SetDateColumn(models_[index]->record().indexOf(u"日付"_s));
    const QList<int>& widths = PreviewWidths(index);
    for (int c = 0; c < models_[index]->columnCount(); ++c) {
        // Columns beyond the end of the list get -1 and keep the width they have. A 0 hides the
        // column, and a positive width is converted, 1420 twips giving 95 pixels.
        const int w = widths.value(c, -1);
        grids_[index]->setColumnHidden(c, w == 0);
        if (w > 0)
            grids_[index]->setColumnWidth(c, Px(w));
    }
    FitColumnsToCaptions(grids_[index]);
    // The view accepts only indexes of the model it shows, so they are made by the proxy and not
    // by models_[index].
    QAbstractItemModel* model = grids_[index]->model();
    const int rows = model->rowCount();
    if (rows > 0) {
        // The ledger starts on its first row, the dated previews on their last.
        const int current = index == 0 ? 0 : rows - 1;
        // The dated previews hide their column 0 by its width of 0, so the current cell goes to
        // column 1, which is visible in both.
        const int column = index == 0 ? 0 : 1;
        grids_[index]->setCurrentIndex(model->index(current, column));
        grids_[index]->scrollTo(model->index(current, column));
    }
}

}  // namespace divez
