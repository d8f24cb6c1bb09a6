/*
 * Builds the setup dialog as pairs of a clickable step item and a status line below it, and keeps
 * the lines in step with the database. A click goes to ClickStep, which opens the step's screen
 * through the given opener, then re-reads the counts with Refresh and turns the item purple. The
 * two steps that need staff check the employee count first. Items and lines are found by object
 * name, so the names given in the constructor must match those used in the other methods.
 */
#include "shell/setup_wizard.h"

#include "data/server_address.h"
#include "data/storage_failure.h"
#include "data/stored_date.h"
#include "shell/guarded_navigation.h"
#include "ui/click_label.h"
#include "ui/elided_text.h"
#include "ui/messages.h"

#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>

#include <algorithm>

namespace divez {
namespace {

// 1440 twips to the inch at 96 pixels to the inch. The integer division drops fractions: the
// window's 11400 by 8520 becomes 760 by 568 pixels.
constexpr int kTwipsPerPx = 15;
const QColor kLinkBlue(0, 0, 192);
const QColor kVisitedPurple(128, 0, 128);

QRect Twips(int left, int top, int width, int height)
{
    return QRect(left / kTwipsPerPx, top / kTwipsPerPx, width / kTwipsPerPx, height / kTwipsPerPx);
}

// Besides the colour this records the visited state, which IsVisited reads back; a colour other
// than the purple clears it.
void SetLinkColour(QLabel* label, const QColor& colour)
{
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, colour);
    label->setPalette(pal);
    label->setProperty("visited", colour == kVisitedPurple);
}

// Puts `lead` and a file's name into `line`. A name too long for the line
// is cut in its middle, so the start of its folder and the file's own name
// both show; the whole name is then the line's tooltip.
void ShowFileLine(QLabel* line, const QString& lead, const QString& name)
{
    const QFontMetrics metrics = line->fontMetrics();
    // An indent that was never set is -1 in Qt, so it is raised to 0 here and does not widen the
    // room.
    const int room = line->contentsRect().width() - 2 * line->margin() - std::max(0, line->indent());
    // Only the name is shortened; the lead keeps its full width, and a lead wider than the line
    // leaves the name no room.
    const QString shown = metrics.elidedText(name, Qt::ElideMiddle, std::max(0, room - metrics.horizontalAdvance(lead)));
    line->setText(lead + shown);
    line->setToolTip(shown == name ? QString() : name);
}

}  // namespace

QString SetupCountLine(const QString& lead, int count)
{
    return lead + QString::number(count) + QStringLiteral(" 件");
}

QString SetupEmployeeHint()
{
    return QStringLiteral("　　＊従業員台帳は、退職者を除く２名以上の従業員の登録が必要です。");
}

QString SetupNeedsEmployeesText()
{
    return QStringLiteral("従業員台帳に退職者を除く２名以上の従業員の登録が必要です。従業員台帳に登録してください。");
}

QString SetupCompleteText() { return QStringLiteral("概ね初期設定は完了しました。"); }

// The session is kept by reference and must outlive the wizard. The fixed size has to be set
// before the first AddStep, which reads width() to place its line.
SetupWizard::SetupWizard(const QSqlDatabase& db, const SessionState& session, int mainWidthTwips,
                         FormOpener open, QWidget* parent)
    : QDialog(parent)
    , db_(db)
    , session_(session)
    , mainWidthTwips_(mainWidthTwips)
    , open_(std::move(open))
{
    setObjectName(QStringLiteral("frmWiz"));
    setWindowTitle(QStringLiteral("セットアップ　ウイザード"));
    setFixedSize(11400 / kTwipsPerPx, 8520 / kTwipsPerPx);

    ClickLabel* created = AddStep(
        QStringLiteral("Label4"),
        QStringLiteral("■　ファイルの作成　　≫　新規にファイルを作成しました。　以降の項目を順に登録してください。"),
        QStringLiteral("Label1"), 480, 960, 375);
    // AddStep gives each item the hand cursor; this one opens nothing, as ClickStep has no branch
    // for Label4, so it gets the arrow back.
    created->setCursor(Qt::ArrowCursor);
    SetLinkColour(created, kVisitedPurple);  // done before the wizard opens

    AddStep(QStringLiteral("Label5"), QStringLiteral("■　従業員台帳の登録　　≫"), QStringLiteral("Label10"), 1560, 1920);
    AddStep(QStringLiteral("Label2"),
            QStringLiteral("■　給料計算基準の設定　　≫　給料計算を行うための算出基準の設定をします。"),
            QStringLiteral("Label3"), 2520, 2880);
    AddStep(QStringLiteral("Label6"),
            QStringLiteral("■　勤務担当の登録　　≫　勤務担当（勤務場所）ごとにシフトが管理できます。"
                           "勤務担当別に管理しない場合は、この必要はありません。"),
            QStringLiteral("Label12"), 3480, 3840);
    AddStep(QStringLiteral("Label7"),
            QStringLiteral("■　基本シフトの登録　　≫　一日のシフト勤務パターンを登録する事により、シフト入力が容易になります。"),
            QStringLiteral("Label13"), 4440, 4800);
    AddStep(QStringLiteral("Label8"),
            QStringLiteral("■　曜日別シフトの登録　　≫　月曜日から日曜日までのシフトを設定する事により、"
                           "曜日ごとのシフト管理が容易になります。"),
            QStringLiteral("Label14"), 5400, 5880);
    AddStep(QStringLiteral("Label9"), QStringLiteral("■　シフト勤務予定表の登録　　≫"), QStringLiteral("Label11"),
            6360, 6840);

    // The wizard opens the screens with the login's rights; while the window
    // is locked the user should know why they cannot register anything.
    if (!session_.Rights().CanEdit()) {
        // Decided once while the wizard is built; Refresh neither adds nor removes this note.
        auto* note = new QLabel(
            QStringLiteral("※管理者としてログインしていないため、各画面は参照のみで開きます。"), this);
        note->setObjectName(QStringLiteral("lblLocked"));
        note->setGeometry(Twips(360, 7200, 10575, 255));
        QPalette pal = note->palette();
        pal.setColor(QPalette::WindowText, QColor(192, 0, 0));
        note->setPalette(pal);
    }

    auto* close = new QPushButton(QStringLiteral("Close"), this);
    close->setObjectName(QStringLiteral("cmdClose"));
    close->setGeometry(Twips(5280, 7560, 1335, 375));
    connect(close, &QPushButton::clicked, this, &QDialog::reject);

    // Must follow all the AddStep calls: Refresh writes to the lines without checking that they
    // exist.
    Refresh();
}

// Creates a step's item and its status line, which stays empty until Refresh fills it. Returns the
// item so that the caller can restyle it.
ClickLabel* SetupWizard::AddStep(const QString& name, const QString& caption, const QString& lineName, int top,
                                 int lineTop, int lineHeight)
{
    auto* item = new ClickLabel(caption, this);
    item->setObjectName(name);
    QFont font(QStringLiteral("IPAPGothic"));
    font.setPointSize(9);
    font.setUnderline(true);
    item->setFont(font);
    item->setCursor(Qt::PointingHandCursor);
    item->setGeometry(Twips(360, top, 11000, 255));
    SetLinkColour(item, kLinkBlue);
    // The name is captured by value because the connection outlives this call's reference.
    connect(item, &ClickLabel::clicked, this, [this, name] { ClickStep(name); });

    // A line longer than the wizard (a file deep in its folders, a long
    // company name) is cut with an ellipsis and shown whole in its tooltip.
    auto* line = new ElidedLabel(this);
    line->setObjectName(lineName);
    // The design's lines run a few pixels past the wizard's right edge,
    // which would hide the ellipsis of a cut line.
    QRect lineRect = Twips(960, lineTop, 10575, lineHeight);
    // Keeps a quarter of the left margin free on the right. For the 760 pixel window the line
    // starts at 64 and would end at 768; it is cut to 760 - 1 - 16 = 743.
    lineRect.setRight(std::min(lineRect.right(), width() - 1 - lineRect.left() / 4));
    line->setGeometry(lineRect);
    return item;
}

// Rewrites the status lines from the session and fresh counts. The order matters for Label14,
// which gets its weekday count first and may then have it replaced by the advice to register
// employees. A weekday, duty or basic-shift count that could not be read leaves its line's former
// text.
void SetupWizard::Refresh()
{
    auto line = [this](const char* name) { return findChild<QLabel*>(QString::fromLatin1(name)); };
    ShowFileLine(line("Label1"), QStringLiteral("ファイル名　："), WorkplaceDisplayName(session_.DatabasePath));
    line("Label3")->setText(session_.CompanyName + QStringLiteral("　　") + BaseTimeLabelText(session_.AxisChoice) +
                            QStringLiteral("　　") + UnitLabelText(session_.CalculationUnit));

    const SetupCounts counts = ReadSetupCounts(db_);
    if (counts.weekdayTemplates)
        line("Label14")->setText(SetupCountLine(QStringLiteral("曜日別シフト登録件数　：　　"), *counts.weekdayTemplates));
    const QString employeeLead = QStringLiteral("従業員台帳登録件数　：　　");
    if (!counts.activeEmployees) {
        // Not read: neither a count nor the advice to register staff.
        line("Label10")->setText(employeeLead + QStringLiteral("読み込めませんでした"));
        line("Label11")->clear();
    } else if (*counts.activeEmployees > 1) {
        // Two or more employees: the schedule line is emptied, which removes earlier advice and
        // also the completion text.
        line("Label10")->setText(SetupCountLine(employeeLead, *counts.activeEmployees));
        line("Label11")->clear();
    } else {
        if (counts.activeEmployees)
            line("Label10")->setText(SetupCountLine(employeeLead, *counts.activeEmployees) + SetupEmployeeHint());
        // With 0 or 1 employees this replaces the weekday count written above, since ClickStep
        // will not open that step yet.
        line("Label14")->setText(SetupNeedsEmployeesText());
        line("Label11")->setText(SetupNeedsEmployeesText());
    }
    if (counts.duties)
        line("Label12")->setText(SetupCountLine(QStringLiteral("勤務担当登録件数　：　　"), *counts.duties));
    if (counts.basicShifts)
        line("Label13")->setText(SetupCountLine(QStringLiteral("基本シフト登録件数　：　　"), *counts.basicShifts));
    if (!counts.failure.isEmpty())
        CautionWhenShown(this, QStringLiteral("登録件数を読み込めませんでした。\n") + ShownFailure(counts.failure));
}

// Asks the database again at each click instead of relying on the last Refresh. A count that
// cannot be read is taken as not enough, so the step stays closed.
bool SetupWizard::EnoughEmployees() const
{
    const auto n = ActiveEmployeeQuery(db_);
    return n && *n > 1;
}

// An unknown name does nothing. A step refused for lack of employees shows the advice on its line
// and returns before a screen opens, so it is not marked visited.
void SetupWizard::ClickStep(const QString& item)
{
    // The opener returns once the form has closed, so the refresh after it picks up what was
    // registered there. The step is marked even if nothing was registered.
    auto openAndMark = [this, &item](const QString& form) {
        if (open_)
            open_(form);
        Refresh();
        MarkVisited(item);
    };
    if (item == u"Label5") {
        openAndMark(QStringLiteral("frmTekiyo"));
    } else if (item == u"Label2") {
        // The payroll rules dialog takes the main window's unit; its opener
        // presets it as for the main window's own command.
        openAndMark(QStringLiteral("DialogSetting"));
    } else if (item == u"Label6") {
        openAndMark(QStringLiteral("frmKubun"));
    } else if (item == u"Label7") {
        openAndMark(QStringLiteral("frmShiftE"));
    } else if (item == u"Label8") {
        if (!EnoughEmployees()) {
            findChild<QLabel*>(QStringLiteral("Label14"))->setText(SetupNeedsEmployeesText());
            return;
        }
        openAndMark(QStringLiteral("frmCalendarD2"));
    } else if (item == u"Label9") {
        if (!EnoughEmployees()) {
            findChild<QLabel*>(QStringLiteral("Label11"))->setText(SetupNeedsEmployeesText());
            return;
        }
        // The schedule screen's form name depends on the main window's width and on the session's
        // axis choice as it stands at the click.
        openAndMark(ChooseNavigationLayout(NavigationFamily::DailySchedule, mainWidthTwips_, session_.AxisChoice));
        // After the refresh, so the completion stays until the next step closes.
        findChild<QLabel*>(QStringLiteral("Label11"))->setText(SetupCompleteText());
    }
}

// Nothing sets an item back to blue, so the mark lasts as long as this dialog object.
void SetupWizard::MarkVisited(const QString& item)
{
    if (auto* label = findChild<QLabel*>(item))
        SetLinkColour(label, kVisitedPurple);
}

// Reads the property stored by SetLinkColour; a name without a label counts as not visited.
bool SetupWizard::IsVisited(const QString& item) const
{
    const auto* label = findChild<QLabel*>(item);
    return label && label->property("visited").toBool();
}

// For Label1 this is the text as shown, so a long file name comes back shortened. A name without a
// label gives an empty string.
QString SetupWizard::LineText(const QString& line) const
{
    const auto* label = findChild<QLabel*>(line);
    return label ? label->text() : QString();
}

}  // namespace divez
