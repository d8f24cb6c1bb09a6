/*
 * Imports one text file into the employee ledger or the attendance book; the kind given at
 * construction decides the wording and the import routine. A path comes from Browse, SetFileName
 * or typing, and Browse and Activate then enable the start button for users who may edit.
 * RunImport hands the import callbacks for questions, notices and progress, and turns the outcome
 * into messages and two count labels. It switches the start button off first, and the outcome
 * decides how the button comes back.
 */
#include "transfer/single_import_screen.h"

#include "transfer/import_mapping_dialog.h"
#include "ui/click_label.h"
#include "ui/messages.h"
#include "ui/screen_requests.h"
#include "ui/screen_table.h"
#include "ui/tips_window.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace divez {
namespace {

// Sizes are given in twips, 15 to a pixel. The division drops any remainder: Px(5535) is 369 and
// Px(1335) is 89.
constexpr int kTwipsPerPixel = 15;
int Px(int twips) { return twips / kTwipsPerPixel; }

}  // namespace

// Session and rights are copied, so a later change in the caller's objects does not reach an open
// screen, while the QSqlDatabase copy still uses the same connection. The opener is not owned and
// may be null; HandOverToFtp then opens nothing.
SingleImportScreen::SingleImportScreen(Kind kind, const QSqlDatabase& db, const SessionState& session,
                                       EditRights rights, ScreenOpener* opener, QWidget* parent)
    : QDialog(parent), kind_(kind), db_(db), session_(session), rights_(rights), opener_(opener)
{
    const bool employees = kind == Kind::Employees;
    setObjectName(employees ? u"DialogExcelN"_s : u"DialogExcelE"_s);
    setWindowTitle(employees ? u"従業員情報のインポート"_s : u"出勤簿のインポート"_s);
    setWindowFlags(windowFlags() & ~Qt::WindowMinMaxButtonsHint);

    auto* label1 = new QLabel(u"ﾌｧｲﾙ名(&F)："_s, this);
    label1->setObjectName(u"Label1"_s);
    txtFileName_ = new QLineEdit(this);
    txtFileName_->setObjectName(u"txtFileName"_s);
    txtFileName_->setToolTip(u"参照（B)をクリックし該当する．DATファイルを選択してください。"_s);
    txtFileName_->setInputMethodHints(Qt::ImhPreferLatin);
    txtFileName_->setMinimumWidth(Px(5535));
    label1->setBuddy(txtFileName_);
    command2_ = new QPushButton(u"参照(&B)"_s, this);
    command2_->setObjectName(u"Command2"_s);
    command1_ = new QPushButton(u"ｲﾝﾎﾟｰﾄ開始(&I)"_s, this);
    command1_->setObjectName(u"Command1"_s);
    command3_ = new QPushButton(u"設定(&S)"_s, this);
    command3_->setObjectName(u"Command3"_s);
    // A QDialog makes its push buttons auto-default, and Enter in the path field would press one
    // of them. Turning this off, here and on cmdClose_, prevents that.
    for (QPushButton* b : {command1_, command2_, command3_}) {
        b->setFixedWidth(Px(1335));
        b->setAutoDefault(false);
    }
    check1_ = new QCheckBox(employees ? u"従業員台帳に同じ氏名IDがあ場合は、従業員情報を更新する(&C)"_s
                                      : u"勤務時間を再計算する(&C)"_s,
                            this);
    check1_->setObjectName(u"Check1"_s);
    lblFTP_ = new ClickLabel(u"FTPサイトからインポート"_s, this);
    lblFTP_->setObjectName(u"lblFTP"_s);
    lblFTP_->setStyleSheet(u"color: navy; text-decoration: underline;"_s);
    lblFTP_->setCursor(Qt::PointingHandCursor);
    picture6_ = new ClickLabel(u"？"_s, this);
    picture6_->setObjectName(u"Picture6"_s);
    picture6_->setToolTip(u"ワンポイントアドバイス"_s);
    picture6_->setCursor(Qt::PointingHandCursor);
    picture6_->setStyleSheet(u"color: navy; font-weight: bold; border: 1px solid gray; padding: 2px 6px;"_s);
    label4_ = new QLabel(u"インポート処理中"_s, this);
    label4_->setObjectName(u"Label4"_s);
    label4_->hide();
    progressBar1_ = new QProgressBar(this);
    progressBar1_->setObjectName(u"ProgressBar1"_s);
    progressBar1_->setTextVisible(false);
    progressBar1_->setFixedHeight(Px(135) + 4);
    progressBar1_->hide();
    label2_ = new QLabel(this);
    label2_->setObjectName(u"Label2"_s);
    label3_ = new QLabel(this);
    label3_->setObjectName(u"Label3"_s);
    cmdClose_ = new QPushButton(u"Close"_s, this);
    cmdClose_->setObjectName(u"cmdClose"_s);
    cmdClose_->setAutoDefault(false);

    auto* top = new QHBoxLayout;
    top->addWidget(label4_);
    top->addStretch(1);
    top->addWidget(picture6_);
    auto* frame = new QGridLayout;
    frame->addWidget(label1, 0, 0);
    frame->addWidget(txtFileName_, 0, 1);
    frame->addWidget(command2_, 0, 2);
    if (!employees) {
        auto* label5 = new QLabel(u"インポートする出勤簿を「基準時刻」に変更します"_s, this);
        label5->setObjectName(u"Label5"_s);
        label5->setStyleSheet(u"color: gray;"_s);
        frame->addWidget(label5, 1, 1);
    }
    frame->addWidget(command1_, 1, 2);
    frame->addWidget(check1_, 2, 1);
    frame->addWidget(command3_, 2, 2);
    frame->addWidget(lblFTP_, 3, 1, 1, 2, Qt::AlignRight);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(frame);
    layout->addWidget(progressBar1_);
    layout->addWidget(label2_);
    layout->addWidget(label3_);
    layout->addWidget(cmdClose_, 0, Qt::AlignHCenter);
    // The dialog follows its size hint: it grows and shrinks as the bar and the count labels come
    // and go, and the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    command1_->setEnabled(false);
    connect(command2_, &QPushButton::clicked, this, &SingleImportScreen::Browse);
    connect(command1_, &QPushButton::clicked, this, &SingleImportScreen::RunImport);
    connect(command3_, &QPushButton::clicked, this, &SingleImportScreen::OpenMapping);
    // A run leaves the start button off. Changing this box makes a different employee import of
    // the same file, so the button comes back and the old counts, whose wording depends on the
    // box, are hidden. RunImport checks the edit rights again.
    connect(check1_, &QCheckBox::clicked, this, [this] {
        if (kind_ == Kind::Employees) {
            command1_->setEnabled(true);
            HideCounts();
        }
    });
    connect(lblFTP_, &ClickLabel::clicked, this, &SingleImportScreen::HandOverToFtp);
    connect(picture6_, &ClickLabel::clicked, this, &SingleImportScreen::ShowHelp);
    connect(cmdClose_, &QPushButton::clicked, this, &QDialog::reject);
}

void SingleImportScreen::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    Activate();
}

// Readies the screen after it is shown, is given a path or has closed one of its own windows.
// Without a path it changes nothing. With one, the start button also comes back after a finished
// run, so closing the mapping or the tips is enough to allow the same file again.
void SingleImportScreen::Activate()
{
    if (txtFileName_->text().isEmpty())
        return;
    command1_->setEnabled(rights_.CanEdit());
    command1_->setFocus();
    if (kind_ == Kind::Employees)
        HideCounts();
}

void SingleImportScreen::HideCounts()
{
    label2_->hide();
    label3_->hide();
}

void SingleImportScreen::SetFileName(const QString& path)
{
    txtFileName_->setText(path);
    Activate();
}

void SingleImportScreen::Browse()
{
    const QString path = AskImportFile(this, session_.ExportFolder);
    // An empty path means nothing was picked: the earlier path, the counts and the button stay as
    // they were.
    if (path.isEmpty())
        return;
    txtFileName_->setText(path);
    command1_->setEnabled(rights_.CanEdit());
    if (kind_ == Kind::Employees)
        HideCounts();
    command1_->setFocus();
}

void SingleImportScreen::OpenMapping()
{
    ImportMappingDialog mapping(kind_ == Kind::Employees ? MappingKind::Employee : MappingKind::Attendance, false,
                                txtFileName_->text(), session_.ExportFolder, {}, this);
    mapping.exec();
    Activate();
}

void SingleImportScreen::HandOverToFtp()
{
    // Everything needed after reject() is copied into locals first, so the last lines touch no
    // member should closing delete the dialog. The new screen gets this dialog's parent as owner,
    // since this dialog is closed by then.
    QWidget* owner = parentWidget();
    ScreenOpener* opener = opener_;
    const ImportRequest request{kind_ == Kind::Employees ? ImportRequest::Kind::Employees
                                                        : ImportRequest::Kind::Attendance,
                                true};
    hide();
    reject();
    if (opener)
        opener->Open(u"DialogInport"_s, request, owner);
}

void SingleImportScreen::ShowHelp()
{
    TipText tips;
    tips.title = u"インポートについて"_s;
    const bool employees = kind_ == Kind::Employees;
    tips.lines[0] = employees ? u"インポートできるファイル形式は、タブ区切り(TXT)のテキストファイルです。\n"_s
                              : u"インポートできるファイル形式は、タブ区切り(TXT)、(DAT)のテキストファイルです。\n"_s;
    tips.lines[1] = u"Ｅｘｃｅｌなどでタブ区切り(TXT)のテキスト形式で保存してください。"_s;
    tips.lines[2] = u"インポート処理は一行目(見出し行）は読み込みません。"_s;
    tips.lines[3] = u"見出し行がないデータの場合は、１行目に「見出し」を挿入してください。"_s;
    tips.lines[6] = u"氏名IDは、従業員台帳に登録されている従業員固有の番号（長整数型）です。インポートする出勤簿の氏名ID"
                    "（従業員コード等）を従業員台帳の氏名IDにあわせてください。"_s;
    TipsWindow::ShowTips(this, tips);
    Activate();
}

// Runs the whole import within this call. The button goes off first and stays off after a
// completed, failed or cancelled run, so a second click cannot import the same file again.
void SingleImportScreen::RunImport()
{
    command1_->setEnabled(false);
    if (!rights_.CanEdit())
        return;
    const QString path = txtFileName_->text();
    // Set only by a No to the question that begins with データ件数は、. The test goes by that wording, so
    // the import's question and this prefix have to change together.
    bool answeredNoToCount = false;
    // The callbacks hold references to locals of this function, so they must not be called after
    // it returns.
    ImportPrompts prompts;
    prompts.ask = [this, &answeredNoToCount](const QString& q) {
        const bool yes = AskYesNo(this, q, u"Question"_s, QMessageBox::Yes);
        if (!yes && q.startsWith(u"データ件数は、"_s))
            answeredNoToCount = true;
        return yes;
    };
    prompts.inform = [this](const QString& m) { Inform(this, m); };
    bool started = false;
    // Bar, label and wait cursor appear with the first report, so an import that stops earlier
    // shows none of them. The maximum is taken from that first total alone.
    prompts.progress = [this, &started](int done, int total) {
        if (!started) {
            started = true;
            progressBar1_->setMaximum(total);
            progressBar1_->show();
            label4_->show();
            label4_->repaint();
            QApplication::setOverrideCursor(Qt::WaitCursor);
        }
        // With 450 steps reported one by one, the bar is set at 200, 400 and 450. The min keeps a
        // count beyond the total inside the bar's range.
        if (done % 200 == 0 || done >= total)
            progressBar1_->setValue(std::min(done, total));
        return true;
    };

    ImportOutcome outcome;
    // The same box means two things: update known employees for the ledger, recompute hours for
    // attendance. The base hour and the hour settings go to the attendance import alone.
    if (kind_ == Kind::Employees) {
        outcome = ImportEmployeeLedger(db_, {path, check1_->isChecked()}, prompts);
    } else {
        ImportHourSettings hours;
        hours.unitMinutes = session_.CalculationUnitMinutes();
        hours.graceRounding = session_.GraceRounding;
        hours.rules = session_.Payroll;
        outcome = ImportAttendance(db_, {path, check1_->isChecked(), session_.BaseHour, hours}, prompts);
    }
    // Override cursors stack, so one is taken off only if the first progress report put one on.
    if (started)
        QApplication::restoreOverrideCursor();
    label4_->hide();

    switch (outcome.status) {
    // The mapping dialog opens here without a file name, unlike in OpenMapping. Once it closes,
    // Activate gives the start button back, but the user has to start the import again.
    case ImportStatus::MappingMissing: {
        Inform(this, kMsgMappingMissing);
        ImportMappingDialog mapping(kind_ == Kind::Employees ? MappingKind::Employee : MappingKind::Attendance,
                                    false, QString(), session_.ExportFolder, {}, this);
        mapping.exec();
        Activate();
        return;
    }
    // A No to the count question gives the button back for another try. After another kind of stop
    // it stays off until Browse, Activate or, for employees, the check box enables it.
    case ImportStatus::Stopped:
        if (answeredNoToCount) {
            command1_->setEnabled(true);
            if (kind_ == Kind::Employees)
                HideCounts();
        }
        return;
    case ImportStatus::Failed:
    case ImportStatus::Cancelled:
        Inform(this, outcome.FailureText());
        if (kind_ == Kind::Employees) {
            label2_->show();
            label3_->show();
        }
        return;
    case ImportStatus::Completed: break;
    }
    const QString added = QString::number(outcome.added);
    const QString other = QString::number(outcome.other);
    // The meaning of outcome.other depends on the case: for employees it is records updated with
    // the box ticked and records not registered without it; for attendance it is employees not
    // registered.
    if (kind_ == Kind::Employees) {
        label2_->setText(u"従業員情報　新規入力件数　　"_s + added + u" 件"_s);
        label3_->setText((check1_->isChecked() ? u"従業員情報　　　更新件数　　"_s : u"従業員情報　　未登録件数　　"_s) +
                         other + u" 件"_s);
        Inform(this, u"インポートは正常に完了しました"_s);
    } else {
        label2_->setText(u"出勤簿　　　入力件数　　　"_s + added + u" 件"_s);
        label3_->setText(u"従業員情報　未登録件数　　"_s + other + u" 件"_s);
        Inform(this, u"出勤簿のインポートは正常に完了しました。"_s);
    }
    progressBar1_->setValue(progressBar1_->maximum());
    label2_->show();
    label3_->show();
}

}  // namespace divez
